// The three commands read their lines by one grammar: the same forms of an option and
// its value, and the same words for the same mistake. Each row is a line as a user
// types it, with the exit status and every byte the command prints on standard error.
#include "cli_fixture.h"
#include "stitch_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// Sends tables of argument lists through plan, import and stitch and compares the results. check
// passes each Line to run, which puts the test folder's real path in for T and F and turns it back
// into T in the error text, so no row depends on a machine's paths. plan and import go through the
// CliFixture, stitch calls runStitch directly with its own streams. The err field also selects the
// comparison: kTaken and "Usage: " look only at certain parts of the output, any other text must
// match in full.
struct Line {
    QStringList arguments;  // after "zorvane"; T is the test's folder, F a pano folder in it
    int status;
    const char* err;  // with T for the test's folder; "Usage: " for a help text on standard output
};

// The line of a stitch that was taken: the tools it needs are not on the search path.
const char* const kTaken = "taken";

// GoogleTest builds a new fixture object for each test, so the two tables do not see each other's
// files. The rows of one table do share a folder: several write the same T/a.xml, one after the
// other, and must not rely on it being absent.
class Grammar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three images are what the import rows count on when they expect "F: 3 images".
        writePanoFolder(f.path(QStringLiteral("F")), 3);
    }

    // Takes the list by value because the placeholders are replaced in place; the caller's row
    // keeps T and F for its trace and for the checks that look at the arguments again.
    CliResult run(QStringList arguments)
    {
        const QString root = f.app.home.path();
        // T stands for the folder only at the start of an argument or right after "=", and only
        // before "/" or the end. So "T/a.xml" and "--xml=T/a.xml" are both replaced, while a T
        // inside a word stays. \1 and \2 put back the "=" and "/" that the pattern consumed.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("(^|=)T(/|$)")), QStringLiteral("\\1") + root + QStringLiteral("\\2"));
        // F must be the whole argument. The F in an expected "T/o/F.xml" is no placeholder but the
        // name the import gives the document after its folder.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^F$")), root + QStringLiteral("/F"));
        CliResult r;
        // value(0) gives an empty string for an empty list, where indexing would not be allowed.
        if (arguments.value(0) == QLatin1String("stitch")) {
            // No tools on the search path: a line the command takes ends at the missing tools.
            std::ostringstream out, err;
            StitchServices sv;
            // sv keeps only the addresses of out, err and cancel, so all three have to live until
            // runStitch returns. cancel is never set: these rows test the reading of the line, not
            // an interrupted run.
            sv.out = &out;
            sv.err = &err;
            sv.cores = 4;
            const std::atomic<bool> cancel{false};
            sv.cancel = &cancel;
            // runStitch expects the arguments after the command word, so "stitch" is cut off here;
            // the other branch passes the list with its command word still in front.
            r.status = runStitch(arguments.mid(1), sv);
            r.out = QByteArray::fromStdString(out.str());
            r.err = QString::fromStdString(err.str());
        } else {
            r = f.run(arguments);
        }
        // Done after both branches, so expected messages can say T whichever command ran. The pano
        // folder itself then reads "T/F", as in the refusal of --svg beside --output-dir. r.out is
        // left with the real path.
        r.err.replace(root, QStringLiteral("T"));
        return r;
    }

    // Runs the rows in table order. The checks are EXPECTs, so one wrong row does not hide the
    // ones after it, and the trace shows the row's arguments with their placeholders.
    void check(const std::vector<Line>& lines)
    {
        for (const Line& line : lines) {
            SCOPED_TRACE(line.arguments.join(QLatin1Char(' ')).toStdString());
            const CliResult r = run(line.arguments);
            EXPECT_EQ(r.status, line.status);
            const QString err = QString::fromUtf8(line.err);
            // Compares the characters and not the pointer, so the branch does not depend on the
            // row using the kTaken constant itself.
            if (std::strcmp(line.err, kTaken) == 0) {
                EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane stitch: Hugin's tools are needed to stitch:\n")))
                    << r.err.toStdString();
                // --aeb is read: the fusing tool is asked for too.
                EXPECT_EQ(r.err.contains(QStringLiteral("enfuse")), line.arguments.contains(QStringLiteral("--aeb")));
            } else if (err == QLatin1String("Usage: ")) {
                // Help belongs on standard output with nothing on standard error. The blank after
                // the command name keeps a longer word from passing.
                EXPECT_TRUE(r.out.startsWith("Usage: zorvane " + line.arguments.value(0).toUtf8() + ' ')) << r.out.toStdString();
                EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            } else {
                // A refusal ends on the pointer to the command's help.
                const QString pointer = QStringLiteral("Try 'zorvane %1 --help'.\n").arg(line.arguments.value(0));
                // Rows leave the pointer line out, and it is added only for status 2. "plan
                // --bogus" thus expects "zorvane plan: unknown option '--bogus'\n" followed by
                // "Try 'zorvane plan --help'.\n", while the summary of a successful plan or import
                // is compared exactly as the row has it.
                EXPECT_EQ(r.err.toStdString(), (r.status == 2 ? err + pointer : err).toStdString());
            }
        }
    }

    CliFixture f;
};

// Covers both spellings of a value, "--xml T/a.xml" and "--xml=T/a.xml", options before and after
// the folder, "--" as the end of the options, and "-" as a value that means standard output. A
// request for help wins over a mistake on the same line: "plan --bogus --help" returns 0.
TEST_F(Grammar, LinesEveryCommandTakes)
{
    // A stitch row that is taken has status 1, because it fails later at the missing tools; 2
    // would mean that the grammar refused it. The plan and import rows really write: with
    // --output-dir T/o the XML is written without being asked for, and "--formats svg,pto" adds
    // T/o/F.svg and T/o/F.pto to T/o/F.xml.
    const std::vector<Line> lines{
        {{"plan", "--xml", "T/a.xml"}, 0, "plan: X3 tarvio left right spherical, 6 columns, 3 rows, 16 shots \u2192 T/a.xml\n"},
        {{"plan", "--xml=T/a.xml", "--camera", "MAV"}, 0,
            "plan: MAV tarvio left right spherical, 8 columns, 4 rows, 28 shots \u2192 T/a.xml\n"},
        {{"plan", "--xml", "T/a.xml", "--"}, 0, "plan: X3 tarvio left right spherical, 6 columns, 3 rows, 16 shots \u2192 T/a.xml\n"},
        {{"plan", "--xml", "-"}, 0, "plan: X3 tarvio left right spherical, 6 columns, 3 rows, 16 shots \u2192 standard output\n"},
        {{"plan", "--help"}, 0, "Usage: "},
        {{"plan", "-h"}, 0, "Usage: "},
        {{"plan", "--bogus", "--help"}, 0, "Usage: "},
        {{"import", "--xml", "T/a.xml", "F"}, 0, "F: 3 images, FC3411 \u2192 T/a.xml\n"},
        {{"import", "F", "--xml=T/a.xml", "--jobs", "2"}, 0, "F: 3 images, FC3411 \u2192 T/a.xml\n"},
        {{"import", "--jobs=2", "--aeb", "--xml", "T/a.xml", "--", "F"}, 0, "F: 3 images, FC3411 \u2192 T/a.xml\n"},
        {{"import", "--output-dir", "T/o", "F", "--svg"}, 0, "F: 3 images, FC3411 \u2192 T/o/F.xml, T/o/F.svg\n"},
        {{"import", "--output-dir=T/o", "--formats", "svg,pto", "F"}, 0,
            "F: 3 images, FC3411 \u2192 T/o/F.xml, T/o/F.svg, T/o/F.pto\n"},
        {{"import", "--help"}, 0, "Usage: "},
        {{"import", "F", "-h"}, 0, "Usage: "},
        {{"stitch", "F", "--output-dir", "T/o"}, 1, kTaken},
        {{"stitch", "--output-dir=T/o", "F", "--format", "tif", "--width", "4000", "--jobs", "2", "--keep-project",
             "--force"},
            1, kTaken},
        {{"stitch", "F", "--output-dir", "T/o", "--format", "JPEG", "--aeb"}, 1, kTaken},
        {{"stitch", "F", "--output-dir", "T/o", "--no-html", "--full-sphere"}, 1, kTaken},
        {{"stitch", "F", "--html", "--output-dir", "T/o"}, 1, kTaken},
        {{"stitch", "F", "--output-dir", "T/o", "--time-limit=600"}, 1, kTaken},
        {{"stitch", "--output-dir", "T/o", "--", "F"}, 1, kTaken},
        {{"stitch", "--help"}, 0, "Usage: "},
        {{"stitch", "F", "-h"}, 0, "Usage: "},
        {{"stitch", "F", "--output-dir", "T/o", "--bogus", "--help"}, 0, "Usage: "},
    };
    check(lines);
}

// A following word that looks like an option is not swallowed as a value: "--camera --xml T/a.xml"
// reports a missing value for --camera, whereas "--camera=" reports an empty one. After "--" even
// "--aeb" is a plain argument, which plan then calls unexpected.
TEST_F(Grammar, RefusalsNameTheOptionAndPointToTheHelp)
{
    // The numeric rows lie outside the accepted ranges: a width of 0 or 70000 against 2 to 65536,
    // a latitude of 91 against 90, a longitude of -180.5 against -180. Long options with a single
    // dash, such as "-camera" or "-jobs", are unknown options and no short form.
    const std::vector<Line> lines{
        {{"plan", "--bogus", "--xml", "T/a.xml"}, 2, "zorvane plan: unknown option '--bogus'\n"},
        {{"plan", "-bogus", "--xml", "T/a.xml"}, 2, "zorvane plan: unknown option '-bogus'\n"},
        {{"plan", "-camera", "1", "--xml", "T/a.xml"}, 2, "zorvane plan: unknown option '-camera'\n"},
        {{"plan", "--camera", "--xml", "T/a.xml"}, 2, "zorvane plan: --camera: missing value\n"},
        {{"plan", "--xml", "T/a.xml", "--camera"}, 2, "zorvane plan: --camera: missing value\n"},
        {{"plan", "--camera=", "--xml", "T/a.xml"}, 2, "zorvane plan: --camera: empty value\n"},
        {{"plan", "--camera", "1", "--camera", "2", "--xml", "T/a.xml"}, 2, "zorvane plan: --camera given twice\n"},
        {{"plan", "--aeb=1", "--xml", "T/a.xml"}, 2, "zorvane plan: --aeb takes no value\n"},
        {{"plan", "folder", "--xml", "T/a.xml"}, 2, "zorvane plan: unexpected argument 'folder'\n"},
        {{"plan", "--xml", "T/a.xml", "--", "--aeb"}, 2, "zorvane plan: unexpected argument '--aeb'\n"},
        {{"plan"}, 2,
            "zorvane plan: nothing to write: give --xml, --csv, --js, --svg, --pto, --coverage-json, --fill-csv, "
            "--fill-xml, --litchi, --kmz or --qgc-plan\n"},
        {{"plan", "--litchi", "T/a.csv"}, 2,
            "zorvane plan: --litchi needs --at LAT,LON[,HEIGHT]: a plan has no place of its own\n"},
        {{"plan", "--at", "47,8", "--xml", "T/a.xml"}, 2,
            "zorvane plan: --at without a mission to write: give --litchi, --kmz or --qgc-plan\n"},
        {{"plan", "--mission-of", "fill", "--xml", "T/a.xml"}, 2,
            "zorvane plan: --mission-of without a mission to write: give --litchi, --kmz or --qgc-plan\n"},
        {{"plan", "--at", "91,8", "--kmz", "T/a.kmz"}, 2, "zorvane plan: --at 91,8: the latitude 91 is outside -90..90\n"},
        {{"plan", "--at=47,-180.5,20", "--kmz", "T/a.kmz"}, 2,
            "zorvane plan: --at 47,-180.5,20: the longitude -180.5 is outside -180..180\n"},
        {{"plan", "--at", "47", "--kmz", "T/a.kmz"}, 2,
            "zorvane plan: --at 47: the place \"47\" is not LAT,LON or LAT,LON,HEIGHT\n"},
        {{"plan", "--at", "47,8", "--mission-of", "holes", "--kmz", "T/a.kmz"}, 2,
            "zorvane plan: --mission-of: 'holes' is none of plan, fill, missing\n"},
        {{"plan", "--at", "47,8", "--mission-of", "missing", "--qgc-plan", "T/a.plan"}, 2,
            "zorvane plan: --mission-of missing: only an import --against PLAN.xml has missing shots\n"},
        {{"plan", "--at", "47,8", "--litchi", "T/a.csv", "--kmz", "T/a.csv"}, 2,
            "zorvane plan: --litchi and --kmz both name the file 'T/a.csv'\n"},
        {{"import", "--bogus", "--xml", "T/a.xml", "F"}, 2, "zorvane import: unknown option '--bogus'\n"},
        {{"import", "-jobs", "2", "--xml", "T/a.xml", "F"}, 2, "zorvane import: unknown option '-jobs'\n"},
        {{"import", "--jobs", "2", "--jobs", "3", "--xml", "T/a.xml", "F"}, 2, "zorvane import: --jobs given twice\n"},
        {{"import", "--jobs", "0", "--xml", "T/a.xml", "F"}, 2,
            "zorvane import: --jobs: '0' is not a number of threads from 1 to 1024\n"},
        {{"import", "--jobs", "many", "--xml", "T/a.xml", "F"}, 2,
            "zorvane import: --jobs: 'many' is not a number of threads from 1 to 1024\n"},
        {{"import", "F", "--xml"}, 2, "zorvane import: --xml: missing value\n"},
        {{"import", "F", "--xml="}, 2, "zorvane import: --xml: empty value\n"},
        {{"import", "F", "--aeb=1", "--xml", "T/a.xml"}, 2, "zorvane import: --aeb takes no value\n"},
        {{"import", "--xml", "T/a.xml"}, 2, "zorvane import: no FOLDER given\n"},
        {{"import", "F"}, 2,
            "zorvane import: nothing to write: give --xml, --svg, --pto, --coverage-json, --fill-csv, --fill-xml, "
            "--litchi, --kmz, --qgc-plan or --output-dir\n"},
        {{"import", "--mission-of", "missing", "--kmz", "T/a.kmz", "F"}, 2,
            "zorvane import: --mission-of missing: only an import --against PLAN.xml has missing shots\n"},
        {{"import", "--at", "47,8", "F", "--xml", "T/a.xml"}, 2,
            "zorvane import: --at without a mission to write: give --litchi, --kmz or --qgc-plan\n"},
        {{"import", "--formats", "svg", "--xml", "T/a.xml", "F"}, 2,
            "zorvane import: --formats names the documents written into --output-dir; give that too\n"},
        {{"import", "--output-dir", "T/o", "--svg", "F"}, 2,
            "zorvane import: --svg T/F: with --output-dir the documents are named after their pano folders; ask for "
            "them with --formats (e.g. --formats svg)\n"},
        {{"stitch", "F"}, 2, "zorvane stitch: --output-dir DIR is needed\n"},
        {{"stitch", "--output-dir", "T/o"}, 2, "zorvane stitch: no CARD or FOLDER given\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--format", "png"}, 2,
            "zorvane stitch: --format takes jpg or tif, not 'png'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--width", "0"}, 2,
            "zorvane stitch: --width takes a number of pixels from 2 to 65536, not '0'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--width", "70000"}, 2,
            "zorvane stitch: --width takes a number of pixels from 2 to 65536, not '70000'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--jobs", "many"}, 2,
            "zorvane stitch: --jobs takes a number above 0, not 'many'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--jobs", "0"}, 2,
            "zorvane stitch: --jobs takes a number above 0, not '0'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--time-limit", "soon"}, 2,
            "zorvane stitch: --time-limit takes a number of seconds above 0, not 'soon'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--speed"}, 2, "zorvane stitch: unknown option '--speed'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--html", "--no-html"}, 2,
            "zorvane stitch: --html and --no-html cannot be given together\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--full-sphere=1"}, 2, "zorvane stitch: --full-sphere takes no value\n"},
        {{"stitch", "F", "--output-dir", "T/o", "-speed"}, 2, "zorvane stitch: unknown option '-speed'\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--force=1"}, 2, "zorvane stitch: --force takes no value\n"},
        {{"stitch", "F", "--output-dir"}, 2, "zorvane stitch: --output-dir: missing value\n"},
        {{"stitch", "F", "--output-dir="}, 2, "zorvane stitch: --output-dir: empty value\n"},
        {{"stitch", "F", "--output-dir", "T/o", "--jobs", "2", "--jobs", "3"}, 2, "zorvane stitch: --jobs given twice\n"},
        {{"stitch", "F", "-output-dir", "T/o", "-jobs", "2"}, 2, "zorvane stitch: unknown option '-output-dir'\n"},
        {{"stitch", "F", "--output-dir", "--force"}, 2, "zorvane stitch: --output-dir: missing value\n"},
    };
    check(lines);
}

}  // namespace
