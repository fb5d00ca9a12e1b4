#pragma once
// What the commands share: their messages, the settings made on the planner, and the
// documents written to their files.
#include "cli.h"
#include "cli_options.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

class Planner;
struct PlannedShots;

// The FILE that names standard output.
extern const char* const kStandardOutput;

// The text, names that do not decode shown as the user typed them.
void print(std::ostream& stream, const QString& text);

// The command's usage error on `err`, with the pointer to its help; gives 2.
int usageError(std::ostream& err, unsigned command, const QString& message);
int usageError(const CliServices& sv, unsigned command, const QString& message);

// The settings of the line, made in the table's order; the first refusal, or empty.
QString applySettings(Planner& planner, const CommandLine& line);

// Each output with the file it goes to.
using Targets = std::vector<std::pair<const OutputRow*, QString>>;

// The outputs of one plan or folder: what was written and what failed.
struct Delivery {
    QStringList written;
    QStringList failures;
};

QImage previewBackgroundFor(const Targets& targets);
// The planner's coverage where an output reports it; the comparison with the planned
// shots where there are some.
CoverageFacts coverageFactsOf(const Planner& planner, const Targets& targets, const PlannedShots* against);

// The open sky's line where the extra shots are asked for (--fill-csv, --fill-xml),
// with `zenithOption` as what would add zenith shots; empty otherwise.
QString openSkyLineFor(const Targets& targets, const FillShots& fill, const QString& zenithOption);
std::vector<Document> documentsFor(const OutputSource& source, const Targets& targets);
Delivery deliver(const Targets& targets, const std::vector<Document>& documents, const CliServices& sv);
// " → a.xml, b.svg; what failed", as the line of a plan or folder ends.
QString arrowTo(const Delivery& d);

// A path made absolute and clean by its text alone: Qt's file functions would lose the
// bytes of a name that does not decode.
QString absoluteByText(const QString& path);

// One file however it is reached, through every link: its device and inode (on
// Windows, which has no inodes to ask, its canonical path).
using FileIdentity = QString;
std::optional<FileIdentity> fileIdentity(const QString& path);

// Two outputs of the line that would be one file (through a link, "./", a folder's
// link), named by both options; empty when there are none.
QString outputsOntoOneFile(const CommandLine& line);

// The commands, once their line is read.
int runPlan(const CommandLine& line, const CliServices& sv);
int runImport(const CommandLine& line, const CliServices& sv);
