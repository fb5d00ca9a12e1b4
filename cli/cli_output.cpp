/*
 * Takes the outputs of a parsed line from their file names to written documents and a short
 * report. Before anything is written, outputsOntoOneFile() can tell whether two names lead to one
 * file. applySettings() brings the planner into the state asked for, documentsFor() makes one
 * document per target, and deliver() writes them and sorts the results into written names and
 * failures. Targets and documents are matched by position, so both lists must keep the same order.
 */
#include "cli_output.h"

#include "coverage_compare.h"
#include "file_names.h"
#include "planner.h"
#include "save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#ifndef _WIN32
#include <sys/stat.h>
#endif

const char* const kStandardOutput = "-";

// Works on the text alone, so the file need not exist and links are not followed. In /home/a,
// "x/../b.xml" becomes "/home/a/b.xml".
QString absoluteByText(const QString& path)
{
    return QDir::cleanPath(QDir::isRelativePath(path) ? QDir::currentPath() + QLatin1Char('/') + path : path);
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
#ifdef _WIN32
    // Empty for a file that does not exist, which gives no identity.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    // Windows file names normally ignore case, so two spellings have to compare equal.
    return canonical.toLower();
#else
    struct stat st {};
    // stat() follows links, so a link and its target give the same identity. Failure, be it a
    // missing file or a folder that cannot be searched, gives none.
    if (::stat(fileSystemName(path).constData(), &st) != 0)
        return std::nullopt;
    // An inode number is unique only within its device, so both are needed.
    return QStringLiteral("%1:%2").arg(static_cast<quint64>(st.st_dev)).arg(static_cast<quint64>(st.st_ino));
#endif
}

namespace {

// Where an output goes, so that two names of one file compare equal: a file that exists
// by its identity, through every link; a new one (or a link to a new one, which the
// write follows) by its folder's canonical path and its name.
QString outputPlace(const QString& file)
{
    // The words "existing" and "new" keep an identity from ever equalling a path.
    if (const std::optional<FileIdentity> id = fileIdentity(file))
        return QStringLiteral("existing ") + *id;
    QString absolute = absoluteByText(file);
    if (!hasUndecodableBytes(absolute)) {
        // The limit of 16 ends the walk when links point at each other in a circle.
        for (int links = 0; links < 16 && QFileInfo(absolute).isSymLink(); ++links)
            absolute = QDir::cleanPath(QFileInfo(absolute).symLinkTarget());
        const int slash = absolute.lastIndexOf(QLatin1Char('/'));
        // For a file directly under the root the slash is at 0 and the part before it would be
        // empty, so "/" is used instead.
        const QString folder = QFileInfo(slash > 0 ? absolute.left(slash) : QStringLiteral("/")).canonicalFilePath();
        if (!folder.isEmpty())
            return QStringLiteral("new ") + QDir::cleanPath(folder + QLatin1Char('/') + absolute.mid(slash + 1));
    }
    // Reached when the folder does not exist or the name has undecodable bytes; then only the
    // cleaned text is compared.
    return QStringLiteral("new ") + absolute;
}

}  // namespace

// Gives the message for the first clash, or an empty text. It finds what the parser's comparison
// of typed names cannot, such as "a.xml" and a link to it.
QString outputsOntoOneFile(const CommandLine& line)
{
    QHash<QString, const CommandLine::Output*> places;
    for (const CommandLine::Output& o : line.outputs) {
        if (o.file.isEmpty() || o.file == QLatin1String(kStandardOutput))
            continue;
        const QString place = outputPlace(o.file);
        const auto earlier = places.constFind(place);
        if (earlier != places.constEnd())
            return QStringLiteral("%1 %2 and %3 %4 name the same file")
                .arg(QLatin1String((*earlier)->row->name), (*earlier)->file, QLatin1String(o.row->name), o.file);
        places.insert(place, &o);
    }
    return QString();
}

namespace {

// Writes a whole document to its file, or to standard output for "-". Gives where it
// went, or nothing with the reason in `error`.
bool writeOutput(const QString& file, const QByteArray& bytes, const CliServices& sv, QString& error)
{
    // The stream is tested only after the flush, since a buffered write may fail no earlier than
    // that.
    if (file == QLatin1String(kStandardOutput)) {
        sv.out->write(bytes.constData(), bytes.size());
        sv.out->flush();
        if (!*sv.out) {
            error = QStringLiteral("standard output cannot be written");
            return false;
        }
        return true;
    }
    // A name that does not decode to text is passed on as raw bytes, so that the file gets the
    // very name that was given.
    const bool written = hasUndecodableBytes(file) ? writeFileAtomicallyAt(fileSystemName(file), bytes, &error)
                                                   : writeFileAtomically(file, bytes, &error);
    if (!written) {
        error = QStringLiteral("cannot write %1: %2").arg(file, error);
        return false;
    }
    return true;
}

QString shownAs(const QString& file)
{
    return file == QLatin1String(kStandardOutput) ? QStringLiteral("standard output") : file;
}

bool reportsCoverage(const Targets& targets)
{
    for (const auto& target : targets)
        if (target.first->reportsCoverage)
            return true;
    return false;
}

}  // namespace

void print(std::ostream& stream, const QString& text)
{
    // Written as UTF-8 bytes, not through formatted output, so the stream's locale has no part in
    // it.
    const QByteArray bytes = shownName(text).toUtf8();
    stream.write(bytes.constData(), bytes.size());
    stream.flush();
}

// Returns the exit status 2 of a usage error, so a caller can return the call itself. Both texts
// go into one arg() call, so a "%1" inside the message is not replaced in turn.
int usageError(std::ostream& err, unsigned command, const QString& message)
{
    const QString name = QLatin1String(commandName(command));
    print(err, QStringLiteral("zorvane %1: %2\nTry 'zorvane %1 --help'.\n").arg(name, message));
    return 2;
}

int usageError(const CliServices& sv, unsigned command, const QString& message)
{
    return usageError(*sv.err, command, message);
}

// The settings of the line, made in the table's order; the first refusal, or empty.
QString applySettings(Planner& planner, const CommandLine& line)
{
    // Slots and rows share their index. Settings made before a refusal stay made, so the planner
    // is then in a state between the two.
    const std::vector<SettingRow>& rows = settingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!line.settings[i])
            continue;
        const QString refusal = rows[i].apply(planner, *line.settings[i]);
        if (!refusal.isEmpty())
            return QLatin1String(rows[i].name) + QStringLiteral(": ") + refusal;
    }
    return QString();
}

// The picture is loaded only if some target draws the preview; otherwise the image is null.
QImage previewBackgroundFor(const Targets& targets)
{
    for (const auto& target : targets)
        if (target.first->drawsPreview)
            return QImage(QStringLiteral(":/pano.jpg"));
    return QImage();
}

// Empty unless one of the targets is a --fill- output, recognised by its name.
QString openSkyLineFor(const Targets& targets, const FillShots& fill, const QString& zenithOption)
{
    for (const auto& target : targets)
        if (QByteArray(target.first->name).startsWith("--fill-"))
            return openSkyLine(fill, zenithOption);
    return QString();
}

// The two parts are independent: a comparison is made whenever a plan is given, even if no target
// reports the coverage. What was not asked for keeps its default.
CoverageFacts coverageFactsOf(const Planner& planner, const Targets& targets, const PlannedShots* against)
{
    CoverageFacts facts;
    if (reportsCoverage(targets))
        facts.counted = planner.coverageCheck().coverage();
    if (against)
        facts.comparison = planner.coverageCheck().comparisonWith(against->shots);
    return facts;
}

std::vector<Document> documentsFor(const OutputSource& source, const Targets& targets)
{
    std::vector<Document> documents;
    for (const auto& target : targets)
        documents.push_back(target.first->document(source, target.second));
    return documents;
}

// A failed target does not stop the ones after it. `documents` must hold an entry for each target,
// as it is indexed without a check.
Delivery deliver(const Targets& targets, const std::vector<Document>& documents, const CliServices& sv)
{
    Delivery d;
    for (size_t i = 0; i < targets.size(); ++i) {
        const auto& target = targets[i];
        const Document& doc = documents[i];
        QString error = doc.missing;
        if (error.isEmpty() && !doc.files.empty()) {
            // The files of one document stop at the first failure, but those already written stay
            // and are listed, so one target can add to both lists.
            for (const MissionFile& file : doc.files) {
                if (writeOutput(file.path, file.bytes, sv, error)) {
                    d.written << shownAs(file.path);
                } else {
                    d.failures << error;
                    break;
                }
            }
        } else if (error.isEmpty() && writeOutput(target.second, doc.bytes, sv, error))
            d.written << shownAs(target.second);
        else
            d.failures << (doc.missing.isEmpty() ? error
                                                 : QLatin1String(target.first->name) + QStringLiteral(": ") + error);
    }
    return d;
}

// Gives a tail for a report line, such as " → a.xml, b.svg; cannot write c.kmz: ...", or an empty
// text when nothing was written and nothing failed.
QString arrowTo(const Delivery& d)
{
    QString text;
    if (!d.written.isEmpty())
        text += QStringLiteral(" \u2192 ") + d.written.join(QStringLiteral(", "));
    if (!d.failures.isEmpty())
        text += QStringLiteral("; ") + d.failures.join(QStringLiteral("; "));
    return text;
}
