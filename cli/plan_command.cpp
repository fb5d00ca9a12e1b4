// `zorvane plan`: the plan the window makes after the same choices and "Create XML".
#include "cli_output.h"
#include "estimate.h"
#include "planner.h"

namespace {

// The choice of zenith shots that adds to the plan's, as the option that makes it
// (" (--zenith 2)"); empty when the plan has the most there are.
QString zenithOptionAfter(int zenithIndex)
{
    const int next = zenithShots(zenithIndex + 1);
    return next > zenithShots(zenithIndex) ? QStringLiteral(" (--zenith %1)").arg(next) : QString();
}

}  // namespace

int runPlan(const CommandLine& line, const CliServices& sv)
{
    Planner planner(sv.program);
    planner.start();

    // The values first, then what the line asks for.
    QString refusal = applySettings(planner, line);
    if (refusal.isEmpty())
        refusal = settingsThatUndoEachOther(line);
    if (refusal.isEmpty())
        refusal = line.nothingToWrite;
    if (refusal.isEmpty())
        refusal = outputsOntoOneFile(line);
    if (!refusal.isEmpty())
        return usageError(sv, kPlanCommand, refusal);
    planner.createXml();

    Targets targets;
    for (const CommandLine::Output& o : line.outputs)
        targets.emplace_back(o.row, o.file);
    const QImage background = previewBackgroundFor(targets);
    const CoverageFacts coverage = coverageFactsOf(planner, targets, nullptr);
    const std::vector<Document> documents = documentsFor(
        OutputSource{planner, commandLinePreviewFrame(planner), background, sv.program, &coverage, &line.mission},
        targets);
    // An output the plan cannot have is the user's mistake: nothing is written then.
    for (size_t i = 0; i < documents.size(); ++i)
        if (documents[i].usageError)
            return usageError(
                sv, kPlanCommand, QLatin1String(targets[i].first->name) + QStringLiteral(": ") + documents[i].missing);

    const Delivery d = deliver(targets, documents, sv);
    const PlanState& s = planner.state();
    print(*sv.err,
        QStringLiteral("plan: %1 %2, %3 columns, %4 rows, %5 shots%6\n")
            .arg(s.CAMERA, planner.currentText(Control::App))
            .arg(s.COLUMNS)
            .arg(s.ROWS)
            .arg(s.plan.shots.size())
            .arg(arrowTo(d)));
    const QString sky = openSkyLineFor(targets, coverage.counted.fill, zenithOptionAfter(s.ZENITH_INDEX));
    if (!sky.isEmpty())
        print(*sv.err, QStringLiteral("plan: ") + sky + QLatin1Char('\n'));
    return d.failures.isEmpty() ? 0 : 1;
}
