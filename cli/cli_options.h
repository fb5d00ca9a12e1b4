#pragma once
// The options of `zorvane plan`, `zorvane import` and `zorvane stitch` as tables, read
// by one grammar: a setting is the planner's choice of the same meaning, an output one
// of the documents the window's save commands write, a command option one of the
// command's own. A new setting, output or option is one row of its table.
#include "coverage.h"
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "missions.h"
#include "plan_coverage.h"
#include "preview.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Planner;
struct Services;

// Which commands a row belongs to.
enum CommandBit : unsigned { kPlanCommand = 1u, kImportCommand = 2u, kStitchCommand = 4u };

// "plan", "import" or "stitch".
const char* commandName(unsigned command);

struct SettingRow {
    const char* name;       // "--camera"
    const char* valueName;  // "N|CODE"; nullptr for a switch
    unsigned commands;
    const char* help;
    // Makes the choice as a user would; an empty text, or why the planner does not
    // take the value in its present state.
    QString (*apply)(Planner& planner, const QString& value);
};

// A document as the window's save command writes it, or the reason there is none.
struct Document {
    Document() = default;
    Document(QByteArray bytes_, QString missing_, bool usageError_, std::vector<MissionFile> files_ = {})
        : bytes(std::move(bytes_)), missing(std::move(missing_)), usageError(usageError_), files(std::move(files_))
    {
    }

    QByteArray bytes;
    QString missing;
    // The reason is the user's choice of output (exit status 2), not a failure.
    bool usageError = false;
    // A document of several files (a Litchi mission longer than one upload): written
    // instead of `bytes`, each to its own path.
    std::vector<MissionFile> files;
};

// What a mission output flies and from where: --mission-of and --at.
struct MissionRequest {
    QString of;  // "plan", "fill" or "missing"
    std::optional<MissionPlace> at;
};

// The coverage as the outputs that report it count it, worked out once per plan or
// folder: one image per position, with the images' own lens.
struct CoverageFacts {
    PlanCoverage counted;
    // With --against: the planned shots paired with the images counted.
    std::optional<PlanComparison> comparison;
};

// What an output is made from: the planner after the plan or import, and the preview
// as the window draws it.
struct OutputSource {
    const Planner& planner;
    PreviewFrame frame;
    // The preview's background; only read when an output draws the preview.
    const QImage& background;
    // The clock and the platform the documents are written for.
    const Services& services;
    // Only there when an output reports the coverage.
    const CoverageFacts* coverage = nullptr;
    // Only there when the line asks for a mission.
    const MissionRequest* mission = nullptr;
};

struct OutputRow {
    const char* name;    // "--xml"
    const char* suffix;  // ".xml": the document's file name in --output-dir
    unsigned commands;
    const char* help;
    bool drawsPreview;
    bool reportsCoverage;
    // `file` is where the document goes ("-": standard output), for documents that
    // name other files relative to their own.
    Document (*document)(const OutputSource& source, const QString& file);
    // The help in `zorvane import --help` where it differs from the plan's.
    const char* importHelp = nullptr;
};

// The settings in the order they are applied, whatever their order on the line.
const std::vector<SettingRow>& settingRows();
const std::vector<OutputRow>& outputRows();


// A parsed command line of one command.
struct CommandLine {
    unsigned command = 0;
    bool help = false;
    // By settingRows() index: the value given (empty for a switch), or nothing.
    std::vector<std::optional<QString>> settings;
    struct Output {
        const OutputRow* row;
        QString file;  // "-" for standard output; empty with --output-dir
    };
    // In outputRows() order.
    std::vector<Output> outputs;
    QString outputDir;
    QString against;  // a plan the images are compared with
    MissionRequest mission;
    // The refusal of a line that asks for no result, told once its values are checked.
    QString nothingToWrite;
    int jobs = 0;  // 0: one per core
    // The command's own options by name ("--format"): the value given, empty for a
    // switch; those not given are not there.
    QMap<QString, QString> options;
    QStringList folders;
};

// `arguments` are those after the command's name. On a usage error gives nothing and
// puts the message, naming the option or value, into `error`.
std::optional<CommandLine> parseCommandLine(unsigned command, const QStringList& arguments, QString& error);

// The help texts (the stitch's is stitchUsage()).
QString programUsage();
QString commandUsage(unsigned command);

// True for the outputs that write a waypoint mission.
bool isMissionOutput(const OutputRow& row);

// Why two settings of the line cannot both hold (the Optimize of --overlap sets back the
// tilt of --max-tilt); empty when they can.
QString settingsThatUndoEachOther(const CommandLine& line);
