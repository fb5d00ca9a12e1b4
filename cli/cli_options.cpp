/*
 * Turns the words after a command's name into a CommandLine, and builds the help texts partly from
 * the same tables. Words are read from left to right. Each option is looked up among the settings,
 * then the outputs, then the command's own options, and the first mistake ends the parse with a
 * message in the caller's string. What depends on the whole line, such as default missions or two
 * outputs with one file name, is settled after the last word. Setting values are stored as given
 * for the planner to judge later, and most of the stitch's values likewise stay plain text.
 */
#include "cli_options.h"

#include "camera.h"
#include "planner.h"
#include "shot.h"

#include <QHash>
#include <QSet>

namespace {

// An option of the command itself rather than a setting or an output.
struct CommandOption {
    // Compared with the whole word before any '=', dashes included, and quoted in the error
    // messages.
    const char* name;
    const char* valueName;  // nullptr for a switch
    // CommandBit flags. A row without the running command's bit is passed over, so the user is
    // told the option is unknown rather than misplaced.
    unsigned commands;
    // nullptr in kStitchOptions, whose rows commandUsage() does not print.
    const char* help;
};

// Carries the stitch's bit as well, but only an import switches to naming its documents after
// folders; see dirMode_.
const CommandOption kOutputDir{"--output-dir", "DIR", kImportCommand | kStitchCommand,
    "write each pano folder's documents into DIR as <folder name>.xml, and the --formats "
    "as <folder name>.svg, .pto, ...; needed when the FOLDERs hold several pano folders"};
const CommandOption kFormats{"--formats", "LIST", kImportCommand,
    "with --output-dir: these documents too, by their outputs' names (svg, pto, coverage-json, "
    "fill-csv, fill-xml, litchi, kmz, qgc-plan); an output option followed by another option or by nothing does the same"};
const CommandOption kAgainst{"--against", "PLAN.xml", kImportCommand,
    "compare each pano folder's images with the shots of a Papywizard plan: one line per folder "
    "and one per missing planned shot on standard error, both lists in --coverage-json; the "
    "comparison is a result of its own, so no output needs to be given with it"};
const CommandOption kAt{"--at", "LAT,LON[,HEIGHT]", kPlanCommand | kImportCommand,
    "where the missions fly: WGS84 degrees and metres above the take-off point (default 30); an "
    "import's missions fly from its images' mean GPS position and relative altitude without it"};
const CommandOption kMissionOf{"--mission-of", "plan|fill|missing", kPlanCommand | kImportCommand,
    "what the missions fly: the plan's shots (a plan's default), the extra shots that close the "
    "coverage's holes (an import's default), or the planned shots of --against its images lack "
    "(the default with --against)"};
const CommandOption kJobs{"--jobs", "N", kImportCommand | kStitchCommand,
    "read the images' metadata in at most N processes at a time, one per 128 images "
    "(default: one per core); the documents do not depend on it"};

// The stitch's own; its help text describes them.
const CommandOption kStitchOptions[] = {
    {"--format", "jpg|tif", kStitchCommand, nullptr},
    {"--width", "N", kStitchCommand, nullptr},
    {"--keep-project", nullptr, kStitchCommand, nullptr},
    {"--force", nullptr, kStitchCommand, nullptr},
    {"--aeb", nullptr, kStitchCommand, nullptr},
    {"--time-limit", "S", kStitchCommand, nullptr},
    {"--html", nullptr, kStitchCommand, nullptr},
    {"--no-html", nullptr, kStitchCommand, nullptr},
    {"--full-sphere", nullptr, kStitchCommand, nullptr},
};

bool isHelp(const QString& arg) { return arg == QLatin1String("-h") || arg == QLatin1String("--help"); }

// Asked before anything else is read, so help wins over mistakes elsewhere on the line: "plan
// --bogus --help" shows the help. After "--" the word is an operand, so "import -- --help" names a
// folder called --help.
bool wantsHelp(const QStringList& arguments)
{
    for (const QString& arg : arguments) {
        if (arg == QLatin1String("--"))
            return false;
        if (isHelp(arg))
            return true;
    }
    return false;
}

// With --output-dir the outputs name no file of their own, so the whole line must be
// known before its options can be read.
bool mentionsOutputDir(const QStringList& arguments)
{
    // Only looks for the name and leaves its value to the real parse, which still reports a
    // missing or repeated one. Thanks to this look ahead, "--formats svg --output-dir out" works
    // in that order too.
    const QString name = QLatin1String(kOutputDir.name);
    for (const QString& arg : arguments) {
        if (arg == QLatin1String("--"))
            return false;
        // The '=' is part of the prefix so that a longer word that merely begins with the same
        // letters does not count.
        if (arg == name || arg.startsWith(name + QLatin1Char('=')))
            return true;
    }
    return false;
}

// Accepts plain ASCII digits only: no sign, no spaces, no empty text.
bool isWholeNumber(const QString& text)
{
    // Nine digits at most keep a later toInt() from overflowing: 999999999 still fits in 32 bits,
    // while ten digits may not.
    if (text.isEmpty() || text.size() > 9)
        return false;
    // isDigit() also holds for the digits of other scripts, hence the second test on the code.
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

// A single pass over one command line. It gathers its result in line_ and its repeat check in
// seen_, so an instance is good for one run(). The take... and check... methods return false once
// fail() has stored the message, and callers pass that straight up.
class Parser {
public:
    // Keeps references to the arguments and the error text, so both must outlive the parser.
    Parser(unsigned command, const QStringList& arguments, QString& error)
        : command_(command)
        , arguments_(arguments)
        , error_(error)
        , dirMode_(command == kImportCommand && mentionsOutputDir(arguments))
    {
        line_.command = command;
        // One slot per settings row, empty until the option is given. takeOption() here and
        // applySettings() later index the slots by row without a bounds check, so the sizes must
        // agree.
        line_.settings.resize(settingRows().size());
    }

    std::optional<CommandLine> run()
    {
        // Returned before any check, so a help line needs no folder and no output. The caller has
        // to look at `help` before using the rest.
        if (wantsHelp(arguments_)) {
            line_.help = true;
            return line_;
        }
        bool optionsEnded = false;
        // index_ is a member because value() moves it past the word it takes; the loop then goes
        // on after that word.
        for (index_ = 0; index_ < arguments_.size(); ++index_) {
            const QString& arg = arguments_[index_];
            // A lone "-" is an operand. optionsEnded is tested first, so after one "--" a second
            // is an operand as well: "-- -- -x" gives the folders "--" and "-x".
            if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
                if (!takeOperand(arg))
                    return std::nullopt;
            } else if (arg == QLatin1String("--")) {
                optionsEnded = true;
            } else if (!takeOption(arg)) {
                return std::nullopt;
            }
        }
        if (!checkWhole())
            return std::nullopt;
        return line_;
    }

private:
    // Returns false so that a caller can report and give up in one statement.
    bool fail(const QString& message)
    {
        error_ = message;
        return false;
    }

    // Folders keep the order of the line, and repeats are not filtered out here. The plan takes no
    // operands, so a stray word there is an error.
    bool takeOperand(const QString& arg)
    {
        if (command_ == kPlanCommand)
            return fail(QStringLiteral("unexpected argument '%1'").arg(arg));
        line_.folders << arg;
        return true;
    }

    // The option's value: after '=' or the next argument, which may not be an option.
    bool value(const QString& name, const QString* inlineValue, QString& out)
    {
        // Only a following word that starts with two dashes is refused. "--xml -" therefore asks
        // for standard output and "--at -33.9,18.4" takes its negative latitude. A value that
        // itself begins with "--" has to be written after '='.
        if (inlineValue) {
            out = *inlineValue;
        } else if (index_ + 1 < arguments_.size() && !arguments_[index_ + 1].startsWith(QLatin1String("--"))) {
            // Steps over the value, or run() would read it again as an operand or option.
            out = arguments_[++index_];
        } else {
            return fail(QStringLiteral("%1: missing value").arg(name));
        }
        // Catches both "--xml=" and an empty argument from the shell. An empty file name must not
        // get through, because in Output it means that the folder names the document.
        if (out.isEmpty())
            return fail(QStringLiteral("%1: empty value").arg(name));
        return true;
    }

    // A pointer to an empty text still counts as a value, so "--aeb=" is refused just like
    // "--aeb=1".
    bool noValue(const QString& name, const QString* inlineValue)
    {
        if (inlineValue)
            return fail(QStringLiteral("%1 takes no value").arg(name));
        return true;
    }

    // An output option reads a FILE wherever one follows, with --output-dir or without:
    // there the folder names the documents, so a FILE is a mistake, never a folder.
    bool noFileInDirMode(const QString& name)
    {
        // The next word is looked at but not consumed. "--svg DCIM" is refused even if DCIM was
        // meant as a folder, while "--svg -- DCIM" passes, because "--" starts with two dashes.
        if (index_ + 1 >= arguments_.size() || arguments_[index_ + 1].startsWith(QLatin1String("--")))
            return true;
        return fail(QStringLiteral("%1 %2: with --output-dir the documents are named after their pano folders; "
                                   "ask for them with --formats (e.g. --formats %3)")
                        .arg(name, arguments_[index_ + 1], name.mid(2)));
    }

    // Does for each listed name what the matching output option would do in this mode. The names
    // are the options' without their dashes, so "svg,kmz" stands for --svg and --kmz.
    bool takeFormats(const QString& list)
    {
        if (!dirMode_)
            return fail(QStringLiteral("%1 names the documents written into --output-dir; give that too").arg(kFormats.name));
        // Empty parts are kept by split(), so "svg," also asks for a format with no name and is
        // refused.
        for (const QString& format : list.split(QLatin1Char(','))) {
            const OutputRow* found = nullptr;
            for (const OutputRow& row : outputRows())
                if ((row.commands & command_) && format == QLatin1String(row.name).mid(2))
                    found = &row;
            if (!found)
                return fail(QStringLiteral("%1: '%2' is none of %3").arg(kFormats.name, format, formatNames()));
            // Recorded under the output option's name, not the list's, so "--svg --formats svg" is
            // caught as a repeat just like "svg,svg".
            if (!once(QLatin1String(found->name)))
                return false;
            // The row is kept by pointer into the outputRows() table, and later comparisons go by
            // that address. The file stays empty because the folder names the document.
            line_.outputs.push_back({found, QString()});
        }
        return true;
    }

    QString formatNames() const
    {
        QStringList names;
        for (const OutputRow& row : outputRows())
            if (row.commands & command_)
                names << QLatin1String(row.name).mid(2);
        return names.join(QLatin1Char(','));
    }

    // One set serves settings, outputs and the command's own options. putOutputsInTableOrder()
    // counts on it to have at most one output per row.
    bool once(const QString& name)
    {
        if (seen_.contains(name))
            return fail(QStringLiteral("%1 given twice").arg(name));
        seen_.insert(name);
        return true;
    }

    // Splits off an inline value, then tries the three tables in turn. A row of another command
    // counts as no match and the search goes on, so a name can stand in more than one table for
    // different commands.
    bool takeOption(const QString& arg)
    {
        QString name = arg;
        QString inlineText;
        const QString* inlineValue = nullptr;
        const int eq = arg.indexOf(QLatin1Char('='));
        // Splits at the first '=', so "--xml=a=b" gives the value "a=b". With eq > 2 there is at
        // least one character of name: "--=x" stays whole and ends as an unknown option, as does
        // "-x=1" with its single dash.
        if (arg.startsWith(QLatin1String("--")) && eq > 2) {
            name = arg.left(eq);
            inlineText = arg.mid(eq + 1);
            inlineValue = &inlineText;
        }

        const std::vector<SettingRow>& settings = settingRows();
        for (size_t i = 0; i < settings.size(); ++i) {
            const SettingRow& row = settings[i];
            if (name != QLatin1String(row.name) || !(row.commands & command_))
                continue;
            if (!once(name))
                return false;
            QString v;
            if (row.valueName ? !value(name, inlineValue, v) : !noValue(name, inlineValue))
                return false;
            // A switch stores an empty text here. It is the optional holding something, not its
            // content, that marks the setting as given.
            line_.settings[i] = v;
            return true;
        }
        for (const OutputRow& row : outputRows()) {
            if (name != QLatin1String(row.name) || !(row.commands & command_))
                continue;
            if (!once(name))
                return false;
            QString file;
            // With --output-dir an output takes neither an inline value nor a file after it, and
            // `file` stays empty. Otherwise a file is required.
            if (dirMode_ ? !noValue(name, inlineValue) || !noFileInDirMode(name)
                         : !value(name, inlineValue, file))
                return false;
            line_.outputs.push_back({&row, file});
            return true;
        }
        for (const CommandOption* option : commandOptions()) {
            if (name != QLatin1String(option->name) || !(option->commands & command_))
                continue;
            QString v;
            if (!once(name) || (option->valueName ? !value(name, inlineValue, v) : !noValue(name, inlineValue)))
                return false;
            // Kept for every command, because this map is how the stitch's options reach its own
            // code. The import's values are also copied into fields of their own below.
            line_.options.insert(name, v);
            return takeCommandOption(*option, v);
        }
        return fail(QStringLiteral("unknown option '%1'").arg(name));
    }

    // Gives pointers to the constants themselves, not copies, because takeCommandOption() tells
    // the options apart by address. An option left out of this list is unknown to the parser.
    static std::vector<const CommandOption*> commandOptions()
    {
        std::vector<const CommandOption*> options{&kFormats, &kOutputDir, &kAgainst, &kJobs, &kAt, &kMissionOf};
        for (const CommandOption& option : kStitchOptions)
            options.push_back(&option);
        return options;
    }

    // What the import makes of its own options as it reads them; the stitch reads
    // its values once the whole line is known.
    bool takeCommandOption(const CommandOption& option, const QString& v)
    {
        // The formats become entries in `outputs`, so unlike the other options they have no field
        // of their own.
        if (&option == &kFormats)
            return takeFormats(v);
        if (&option == &kOutputDir)
            line_.outputDir = v;
        if (&option == &kAgainst)
            line_.against = v;
        if (&option == &kAt) {
            // Parsed here so that a malformed place is refused with the parser's own reason, next
            // to the text the user typed.
            MissionPlace place;
            QString error;
            if (!parseMissionPlace(v, &place, &error))
                return fail(QStringLiteral("%1 %2: %3").arg(option.name, v, error));
            line_.mission.at = place;
        }
        if (&option == &kMissionOf) {
            static const char* const choices[] = {"plan", "fill", "missing"};
            // The word must match one of the choices exactly, case included. Whether it suits the
            // command is left to checkMission(), which knows the whole line.
            bool known = false;
            for (const char* c : choices)
                known = known || v == QLatin1String(c);
            if (!known)
                return fail(QStringLiteral("%1: '%2' is none of plan, fill, missing").arg(option.name, v));
            line_.mission.of = v;
        }
        // Only the import's number is checked here; the stitch's stays text in `options`.
        // isWholeNumber() comes first so that toInt() cannot fail. "0" is refused: one process per
        // core is asked for by leaving the option out.
        if (&option == &kJobs && command_ == kImportCommand) {
            if (!isWholeNumber(v) || v.toInt() < 1 || v.toInt() > 1024)
                return fail(QStringLiteral("%1: '%2' is not a number of threads from 1 to 1024").arg(option.name, v));
            line_.jobs = v.toInt();
        }
        return true;
    }

    // "--xml, --csv, ... or --coverage-json": every output the command has.
    QString outputChoices() const
    {
        // The last name is taken off to be joined with "or": three names read "a, b or c".
        // takeLast() needs a list that is not empty, so the command must have at least one output.
        QStringList names;
        for (const OutputRow& row : outputRows())
            if (row.commands & command_)
                names << QLatin1String(row.name);
        if (kOutputDir.commands & command_)
            names << QLatin1String(kOutputDir.name);
        const QString last = names.takeLast();
        return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    }

    // Rebuilds the list by walking the table, so the order on the line no longer matters. Rows are
    // matched by address, and an output whose row is not in the table would be dropped.
    void putOutputsInTableOrder()
    {
        std::vector<CommandLine::Output> ordered;
        for (const OutputRow& row : outputRows())
            for (const CommandLine::Output& o : line_.outputs)
                if (o.row == &row)
                    ordered.push_back(o);
        line_.outputs.swap(ordered);
    }

    // The order of the steps matters: the implied XML is added before sorting, and the missions
    // are checked once the outputs are complete. The stitch leaves at once, since none of these
    // rules are about it.
    bool checkWhole()
    {
        if (command_ == kStitchCommand)
            return true;
        if (dirMode_) {
            // The XML is what every pano folder gets.
            const OutputRow& xml = outputRows().front();
            bool hasXml = false;
            for (const CommandLine::Output& o : line_.outputs)
                hasXml = hasXml || o.row == &xml;
            // Added only when neither --xml nor --formats asked for it, so the row does not appear
            // twice. It goes to the end and is sorted into place below.
            if (!hasXml)
                line_.outputs.push_back({&xml, QString()});
        }
        putOutputsInTableOrder();
        if (command_ == kImportCommand && line_.folders.isEmpty())
            return fail(QStringLiteral("no FOLDER given"));
        // The comparison with a plan is a result of its own. Without any, the refusal
        // waits until the values are checked: a wrong one is the first thing to mend.
        if (line_.outputs.empty() && line_.against.isEmpty())
            line_.nothingToWrite = QStringLiteral("nothing to write: give ") + outputChoices();
        if (!checkMission())
            return false;
        // Compares the names as typed, "-" included, which stops two documents from running
        // together on standard output. "a.xml" and "./a.xml" pass as different here;
        // outputsOntoOneFile() compares the places they lead to.
        QHash<QString, QString> files;
        for (const CommandLine::Output& o : line_.outputs) {
            // Outputs named after their folders have no file yet and would otherwise all clash on
            // the empty name.
            if (o.file.isEmpty())
                continue;
            const auto earlier = files.constFind(o.file);
            if (earlier != files.constEnd())
                return fail(o.file == QLatin1String("-") ? QStringLiteral("%1 and %2 both ask for standard output")
                                                               .arg(*earlier, QLatin1String(o.row->name))
                                                         : QStringLiteral("%1 and %2 both name the file '%3'")
                                                               .arg(*earlier, QLatin1String(o.row->name), o.file));
            files.insert(o.file, QLatin1String(o.row->name));
        }
        return true;
    }

    // The mission's choices need a mission output; a plan has no place of its own and
    // no missing shots.
    bool checkMission()
    {
        // The first mission output in table order, kept only to name it in a message. Several
        // mission outputs may stand together and share one request.
        const CommandLine::Output* mission = nullptr;
        for (const CommandLine::Output& o : line_.outputs)
            if (!mission && isMissionOutput(*o.row))
                mission = &o;
        // Read before the default below is filled in, so it reflects what the user typed. When
        // both options were given without a mission, the message names --at.
        const bool asked = line_.mission.at || !line_.mission.of.isEmpty();
        if (!mission) {
            if (asked)
                return fail(QStringLiteral("%1 without a mission to write: give --litchi, --kmz or --qgc-plan")
                                .arg(line_.mission.at ? kAt.name : kMissionOf.name));
            return true;
        }
        // The default goes by command and --against: a plan flies "plan", an import "fill", and an
        // import with --against "missing". Without a mission output `of` stays empty.
        if (line_.mission.of.isEmpty())
            line_.mission.of = command_ == kPlanCommand ? QStringLiteral("plan")
                : line_.against.isEmpty()               ? QStringLiteral("fill")
                                                        : QStringLiteral("missing");
        // The default picks "missing" only with --against, so this refuses a "missing" the user
        // typed. It covers the plan too, which does not have --against.
        if (line_.mission.of == QLatin1String("missing") && line_.against.isEmpty())
            return fail(QStringLiteral("%1 missing: only an import --against PLAN.xml has missing shots")
                            .arg(kMissionOf.name));
        // An import may leave the place out, since its images can supply one; a plan has none to
        // fall back on.
        if (command_ == kPlanCommand && !line_.mission.at)
            return fail(QStringLiteral("%1 needs %2 LAT,LON[,HEIGHT]: a plan has no place of its own")
                            .arg(QLatin1String(mission->row->name), kAt.name));
        return true;
    }

    unsigned command_;
    const QStringList& arguments_;
    QString& error_;
    // Fixed before the first word is read, because it decides whether an output option takes a
    // file.
    bool dirMode_;
    int index_ = 0;
    QSet<QString> seen_;
    CommandLine line_;
};

// The width of a terminal that has not been made wider: help lines end within it.
constexpr int kHelpWidth = 80;
// The column where the help text begins, which leaves 58 of the 80 characters for its words.
constexpr int kHelpIndent = 22;

// An option and its help, the help's words wrapped onto lines of their own under it.
QString optionLine(const char* name, const char* valueName, const char* help)
{
    QString head = QStringLiteral("  ") + QLatin1String(name);
    if (valueName)
        head += QLatin1Char(' ') + QLatin1String(valueName);
    const QString indent(kHelpIndent, QLatin1Char(' '));
    QString text;
    // A short head is padded and shares its line with the help: "  --jobs N" has 10 characters and
    // gets 12 spaces. A head of 22 or more, such as "  --mission-of plan|fill|missing" with 32,
    // stands alone, as the help would otherwise run into it.
    QString line = head.size() < kHelpIndent ? head.leftJustified(kHelpIndent) : head + QLatin1Char('\n') + indent;
    // Where the last line of `line` begins, so that a head on a line of its own does not count
    // towards the width. Without a line break lastIndexOf() gives -1, which makes this 0.
    int lineStart = line.lastIndexOf(QLatin1Char('\n')) + 1;
    bool first = true;
    for (const QString& word : QString::fromUtf8(help).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: after 70 characters a word of 9 still fits and one
        // of 10 wraps. `first` lets a word too long for a line stand there anyway instead of
        // leaving an empty line before it.
        if (!first && line.size() - lineStart + 1 + word.size() > kHelpWidth) {
            text += line + QLatin1Char('\n');
            line = indent;
            lineStart = 0;
            first = true;
        }
        line += (first ? QString() : QStringLiteral(" ")) + word;
        first = false;
    }
    return text + line + QLatin1Char('\n');
}

// One camera a line: its index, its name as the list shows it, its code and the
// models its images name.
QString cameraTable()
{
    const QStringList names = cameraListNames();
    QString text;
    for (size_t i = 0; i < kCameras.size(); ++i) {
        const QString code = QLatin1String(kCameras[i].code);
        const QString models = modelCodesOf(code).join(QStringLiteral(", "));
        // A positive width aligns to the right, a negative one to the left. The widths match the
        // heading in commandUsage(): names start at column 6, codes at 32 and models at 39,
        // counted from 0. Change both together.
        QString line = QStringLiteral("  %1  %2 %3 %4")
                           .arg(i, 2)
                           .arg(names.value(static_cast<int>(i)), -25)
                           .arg(code, -6)
                           .arg(models);
        // A camera without models would otherwise leave the padding of its code at the end of the
        // line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        text += line + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

// A value that is neither the plan's nor the import's bit reads as "stitch", a combination of bits
// included.
const char* commandName(unsigned command)
{
    switch (command) {
    case kPlanCommand:
        return "plan";
    case kImportCommand:
        return "import";
    default:
        return "stitch";
    }
}

// The result is returned by value and does not refer to `arguments`; its outputs point into the
// outputRows() table. `error` is left untouched on success.
std::optional<CommandLine> parseCommandLine(unsigned command, const QStringList& arguments, QString& error)
{
    return Parser(command, arguments, error).run();
}

// Fixed text, not built from the tables, so a change to the commands' syntax has to be made here
// by hand.
QString programUsage()
{
    return QStringLiteral("Usage: zorvane                          the window\n"
                          "       zorvane plan [settings] [outputs]\n"
                          "       zorvane import [--aeb] [--jobs N] [outputs] FOLDER...\n"
                          "       zorvane stitch --output-dir DIR [options] CARD|FOLDER...\n"
                          "       zorvane --help | --version\n"
                          "\n"
                          "Plans the shooting grid of a spherical panorama, turns folders of DJI images into\n"
                          "Papywizard XML documents, or stitches them with Hugin's tools, without opening the\n"
                          "window. 'zorvane plan --help', 'zorvane import --help' and 'zorvane stitch --help'\n"
                          "describe the commands.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this text and exit\n"
                          "  -v, --version  print the version and exit\n"
                          "\n"
                          "A first argument of Qt's own (for example -platform, -style) opens the window and is\n"
                          "handed to Qt; any other is a usage error.\n");
}

// Meant for the plan and the import; anything but the plan gets the import's opening. Setting and
// output rows appear by themselves through their command bits, but the command's own options are
// named one by one, so a new one needs a line here as well as a place in commandOptions().
QString commandUsage(unsigned command)
{
    QString text;
    if (command == kPlanCommand) {
        text = QStringLiteral("Usage: zorvane plan [settings] [outputs]\n"
                              "Makes the plan the window makes after the same choices and \"Create XML\": the\n"
                              "window starts as usual, each setting is made on its control, then the plan is\n"
                              "created.\n"
                              "\n"
                              "Settings, applied in this order whatever their order on the line (a setting the\n"
                              "window would not take in that state is refused):\n");
    } else {
        text =
            QStringLiteral("Usage: zorvane import [--aeb] [--jobs N] [outputs] FOLDER...\n"
                           "Reads each FOLDER as the window's \"Create XML from Exif...\" does, from the\n"
                           "state the window starts in. A FOLDER that holds DJI pano folders\n"
                           "(PANORAMA/100_0001, ... directly or under DCIM) stands for them, one document\n"
                           "each, in name order.\n"
                           "\n"
                           "Settings:\n");
    }
    for (const SettingRow& row : settingRows())
        if (row.commands & command)
            text += optionLine(row.name, row.valueName, row.help);
    if (command == kImportCommand) {
        text += optionLine(kJobs.name, kJobs.valueName, kJobs.help);
        text += optionLine(kAgainst.name, kAgainst.valueName, kAgainst.help);
    }
    // Printed without a test of the command, since both commands described here have these two
    // options.
    text += optionLine(kAt.name, kAt.valueName, kAt.help);
    text += optionLine(kMissionOf.name, kMissionOf.valueName, kMissionOf.help);
    text += QStringLiteral("\nOutputs (FILE - is standard output; each file is written whole or not at all):\n");
    for (const OutputRow& row : outputRows())
        if (row.commands & command)
            text += optionLine(row.name, "FILE", command == kImportCommand && row.importHelp ? row.importHelp : row.help);
    if (command == kImportCommand) {
        text += optionLine(kOutputDir.name, kOutputDir.valueName, kOutputDir.help);
        text += optionLine(kFormats.name, kFormats.valueName, kFormats.help);
    }
    if (command == kPlanCommand) {
        text += QStringLiteral("\nApp modes: 0 Litchi up down linear, 1 Litchi left right spherical, 2 tarvio up\n"
                               "down linear, 3 tarvio left right spherical (the window's start), 4 tarvio split\n"
                               "spherical.\n"
                               "Cameras for --camera, by index, name as the window's list shows it, code or the\n"
                               "model its images name, in any case:\n"
                               "   N  name                      code   image models\n");
        // Must follow directly on the heading line that ends the text above, whose columns it
        // fills.
        text += cameraTable();
        text += QStringLiteral("\nExit status: 0 all written, 1 a document could not be written, 2 usage error.\n");
    } else {
        text += QStringLiteral("\nOne line per pano folder goes to standard error, failures included.\n"
                               "Exit status: 0 all written, 1 a folder or an image failed (the others are still\n"
                               "written), 2 usage error.\n");
    }
    return text;
}
