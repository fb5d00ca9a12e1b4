// Which entries of a folder the import reads, in which order, and when a file counts
// as a cloud placeholder on each platform.
#include "fakes.h"
#include "folderscan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opening with WriteOnly creates the file or empties an existing one. A count of 0 also succeeds,
// because writing an empty array returns 0, which equals bytes; the placeholder tests use this to
// make empty files. The file is closed when f goes out of scope, so its size on disk is final once
// the function returns.
bool touch(const QString& path, int bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes;
}

// The files are created with 10 bytes each and the folders as empty subdirectories. The expected
// list is compared element by element, so its order matters as much as its content.
struct SelectionCase {
    const char* what;
    QStringList files;
    QStringList folders;
    QStringList expected;
};

// The fixture holds no state. Each case builds its own temporary folder in the test body, so no
// entry of one case can show up in the listing of another.
class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, ListsImagesInCodePointOrder)
{
    const SelectionCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& f : c.files)
        ASSERT_TRUE(touch(dir.filePath(f), 10)) << qPrintable(f);
    for (const QString& d : c.folders)
        ASSERT_TRUE(QDir(dir.path()).mkdir(d));
    // Starts as false so that the check at the end proves sortFiles set it, also for the case
    // whose result is an empty list.
    bool listed = false;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    EXPECT_EQ(sortFiles(dir.path(), facts, &listed), c.expected) << c.what;
    EXPECT_TRUE(listed);
}

// Order is decided at the first differing character: in DJI_10 against DJI_9, '1' (0x31) comes
// before '9' (0x39), and 'B' (0x42) comes before 'a' (0x61). DJI or PAN may stand anywhere in the
// name but must be upper case, so JAPAN.jpg counts and pano_0003.jpg does not. The extensions jpg
// and dng match in any case; jpeg and tif do not match. Tests are named by index, so a case
// inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Folder, SelectionTest,
    ::testing::Values(
        SelectionCase{"mixed folder",
                      {"DJI_0002.JPG", "DJI_0001.jpg", "pano_0003.jpg", "PANO_0004.DNG", "notes.txt"},
                      {},
                      {"DJI_0001.jpg", "DJI_0002.JPG", "PANO_0004.DNG"}},
        SelectionCase{"no numeric ordering", {"DJI_9.jpg", "DJI_10.jpg"}, {}, {"DJI_10.jpg", "DJI_9.jpg"}},
        SelectionCase{"no case folding", {"DJI_a.jpg", "DJI_B.jpg"}, {}, {"DJI_B.jpg", "DJI_a.jpg"}},
        SelectionCase{"prefix first", {"DJI_1.jpg.jpg", "DJI_1.jpg"}, {}, {"DJI_1.jpg", "DJI_1.jpg.jpg"}},
        SelectionCase{"name rule is case-sensitive for DJI/PAN only",
                      {"JAPAN.jpg", "dji_0001.jpg", "DJI_0001.Dng", "DJI_0001.jpeg", "DJI_0001.tif", "xPANx.JpG"},
                      {},
                      {"DJI_0001.Dng", "JAPAN.jpg", "xPANx.JpG"}},
        SelectionCase{"hidden names count", {".DJI_0001.jpg"}, {}, {".DJI_0001.jpg"}},
        SelectionCase{"folders named like images are listed", {"DJI_0001.jpg"}, {"DJI_SET.jpg"},
                      {"DJI_0001.jpg", "DJI_SET.jpg"}},
        SelectionCase{"code points, not UTF-16 units",
                      // U+1F600 is stored as surrogates (0xD83D...), which sort below U+FF21.
                      {QStringLiteral("DJI_\U0001F600.jpg"), QStringLiteral("DJI_\uFF21.jpg")},
                      {},
                      {QStringLiteral("DJI_\uFF21.jpg"), QStringLiteral("DJI_\U0001F600.jpg")}},
        SelectionCase{"no images", {"notes.txt", "dji.jpg"}, {}, {}}),
    [](const auto& info) { return std::to_string(info.index); });

// An empty list alone is ambiguous, so the flag carries the difference. It is true after the first
// call, which means the second call has to set it back to false rather than leave it untouched.
TEST(FolderScan, UnlistableFolderIsToldApartFromAnEmptyOne)
{
    QTemporaryDir dir;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    bool listed = false;
    EXPECT_TRUE(sortFiles(dir.path(), facts, &listed).isEmpty());
    EXPECT_TRUE(listed);
    EXPECT_TRUE(sortFiles(dir.filePath(QStringLiteral("vanished")), facts, &listed).isEmpty());
    EXPECT_FALSE(listed);
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("DJI_0001.jpg")), 5));
    EXPECT_TRUE(sortFiles(dir.filePath(QStringLiteral("DJI_0001.jpg")), facts, &listed).isEmpty());
    EXPECT_FALSE(listed) << "a file is no folder";
}

// A separator is added only when the folder does not already end in one. For Windows both slash
// and backslash count as an ending, but the one added is a backslash; slashes already in the
// folder are kept, which gives C:/Users/x\DJI.jpg.
TEST(FolderScan, JoinPathUsesThePlatformSeparator)
{
    EXPECT_EQ(joinPath(QStringLiteral("/a/b"), QStringLiteral("DJI.jpg"), QStringLiteral("Linux")),
              QStringLiteral("/a/b/DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("/"), QStringLiteral("DJI.jpg"), QStringLiteral("Darwin")),
              QStringLiteral("/DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("C:/Users/x"), QStringLiteral("DJI.jpg"), QStringLiteral("Windows")),
              QStringLiteral("C:/Users/x\\DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("C:/"), QStringLiteral("DJI.jpg"), QStringLiteral("Windows")),
              QStringLiteral("C:/DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("D:\\pics\\"), QStringLiteral("DJI.jpg"), QStringLiteral("Windows")),
              QStringLiteral("D:\\pics\\DJI.jpg"));
    // A backslash is an ordinary character of a Linux name.
    EXPECT_EQ(joinPath(QStringLiteral("/a\\"), QStringLiteral("DJI.jpg"), QStringLiteral("Linux")),
              QStringLiteral("/a\\/DJI.jpg"));
}

// The expected result depends on the attribute bits alone, with a missing path as the one case
// that has no bits to look at.
struct WindowsCase {
    const char* what;
    std::optional<quint32> attributes;  // nothing: the path does not exist
    bool local;
};

class WindowsLocality : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsLocality, ReadsOfflineAndPinnedBitsOnly)
{
    const WindowsCase& c = GetParam();
    FakeFacts facts(QStringLiteral("Windows"), QStringLiteral("C:\\pics"));
    // This path is never added to the fake, so it stands for a missing file unless the case has
    // attributes and replaces it below.
    QString path = QStringLiteral("C:\\pics\\missing.jpg");
    if (c.attributes)
        // The size rule must not take part on Windows: the size says "empty".
        path = facts.add(QStringLiteral("DJI_0001.JPG"), FakeEntry{true, 0, *c.attributes});
    // A missing path has to come back as INVALID_FILE_ATTRIBUTES, so the lookup is checked
    // separately from the decision that isFileLocal bases on it.
    EXPECT_EQ(get_file_attributes(path, facts), c.attributes.value_or(INVALID_FILE_ATTRIBUTES));
    EXPECT_EQ(isFileLocal(path, facts), c.local) << c.what;
}

// A file is not local when the offline bit 0x1000 is set and the pinned bit 0x80000 is clear:
// 0x81000 holds both and is local, 0x1000 alone is not. The reparse point and unpinned bits change
// nothing either way. A missing path needs its own check, since the Windows value of
// INVALID_FILE_ATTRIBUTES has all bits set and would pass as pinned.
INSTANTIATE_TEST_SUITE_P(
    Bits, WindowsLocality,
    ::testing::Values(WindowsCase{"neither bit", 0x20u, true}, WindowsCase{"offline alone", 0x1000u, false},
                      WindowsCase{"offline and pinned", 0x81000u, true}, WindowsCase{"pinned alone", 0x80000u, true},
                      WindowsCase{"offline with reparse point and unpinned bits", 0x1000u | 0x400u | 0x100000u, false},
                      WindowsCase{"reparse point and unpinned without offline", 0x400u | 0x100000u, true},
                      WindowsCase{"path does not exist", std::nullopt, false}),
    [](const auto& info) { return std::to_string(info.index); });

// forkReadable matters only when forkSize is set. It separates a fork that exists but yields no
// size from a fork that does not exist, and the two lead to different results.
struct ForkCase {
    const char* what;
    std::optional<qint64> size;      // nothing: the file vanished
    std::optional<qint64> forkSize;  // nothing: no resource fork path
    bool forkReadable;
    bool local;
};

class MacLocality : public ::testing::TestWithParam<ForkCase> {};

TEST_P(MacLocality, ComparesDataAndResourceForkSizes)
{
    const ForkCase& c = GetParam();
    FakeFacts facts(QStringLiteral("Darwin"), QStringLiteral("/Users/x/Pictures"));
    QString path = QStringLiteral("/Users/x/Pictures/DJI_0001.JPG");
    if (c.size)
        path = facts.add(QStringLiteral("DJI_0001.JPG"), FakeEntry{true, c.size, INVALID_FILE_ATTRIBUTES});
    // An unreadable fork is still added as an existing entry, only without a size. Leaving it out
    // would turn the case into "no fork", which is local for a file with data.
    if (c.forkSize)
        facts.addPath(path + QStringLiteral("/..namedfork/rsrc"),
                      FakeEntry{true, c.forkReadable ? c.forkSize : std::nullopt, INVALID_FILE_ATTRIBUTES});
    EXPECT_EQ(isFileLocal(path, facts), c.local) << c.what;
}

// The readable cases fit one comparison: a file is local when its data size differs from its fork
// size, with a missing fork counting as 0. So 1000 against 4000 is local, while 1000 against 1000
// and 0 against no fork are not. If either size cannot be read, the file is not local.
INSTANTIATE_TEST_SUITE_P(Forks, MacLocality,
                         ::testing::Values(ForkCase{"data, empty fork", 1000, 0, true, true},
                                           ForkCase{"data and fork of equal size", 1000, 1000, true, false},
                                           ForkCase{"data and larger fork", 1000, 4000, true, true},
                                           ForkCase{"empty file, empty fork", 0, 0, true, false},
                                           ForkCase{"empty file, no fork", 0, std::nullopt, true, false},
                                           ForkCase{"data, no fork", 1000, std::nullopt, true, true},
                                           ForkCase{"fork size unreadable", 1000, 0, false, false},
                                           ForkCase{"file vanished", std::nullopt, std::nullopt, true, false}),
                         [](const auto& info) { return std::to_string(info.index); });

// One byte is enough to count as local, so the limit lies between the sizes 0 and 1 used here.
TEST(LinuxLocality, EveryNonEmptyFileIsLocal)
{
    QTemporaryDir dir;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const QString full = dir.filePath(QStringLiteral("DJI_0001.jpg"));
    const QString empty = dir.filePath(QStringLiteral("DJI_0002.jpg"));
    const QString link = dir.filePath(QStringLiteral("DJI_0003.jpg"));
    const QString broken = dir.filePath(QStringLiteral("DJI_0004.jpg"));
    ASSERT_TRUE(touch(full, 1));
    ASSERT_TRUE(touch(empty, 0));
    ASSERT_TRUE(QFile::link(full, link));
    // The target is never created. A link has a nonzero length of its own, so the expected false
    // shows that the size of the target is what counts.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), broken));
    EXPECT_TRUE(isFileLocal(full, facts));
    EXPECT_FALSE(isFileLocal(empty, facts));
    EXPECT_TRUE(isFileLocal(link, facts)) << "links are followed";
    EXPECT_FALSE(isFileLocal(broken, facts));
    EXPECT_FALSE(isFileLocal(dir.filePath(QStringLiteral("missing.jpg")), facts));
    // The fork rule looks for path/..namedfork/rsrc, which no Linux file has.
    EXPECT_FALSE(facts.exists(full + QStringLiteral("/..namedfork/rsrc")));
}

// Each entry made before the first check fails exactly one condition, either the image name or
// being a regular file. One more empty file then meets both and flips the answer.
TEST(CloudFolder, LinuxEmptyImageIsAPlaceholderButOtherEntriesAreNot)
{
    QTemporaryDir dir;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("DJI_0001.jpg")), 100));
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("notes.txt")), 0));   // not an image name
    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("dji_0002.jpg")), 0));  // not an image name
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_SET.jpg")));   // not a regular file
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("DJI_LINK.jpg"))));
    // Opening a pipe for reading blocks until a writer appears, so the scan has to rule it out
    // without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("DJI_PIPE.jpg"))).constData(), 0600), 0);
    EXPECT_FALSE(folderHasCloudFiles(dir.path(), facts));

    ASSERT_TRUE(touch(dir.filePath(QStringLiteral("PANO_0003.DNG")), 0));
    EXPECT_TRUE(folderHasCloudFiles(dir.path(), facts));
}

// Both folders give the same false, so this result cannot tell an unlistable folder from an empty
// one; the flag of sortFiles can.
TEST(CloudFolder, FolderWithoutImagesOrUnlistableHasNoPlaceholders)
{
    QTemporaryDir dir;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    EXPECT_FALSE(folderHasCloudFiles(dir.path(), facts));
    EXPECT_FALSE(folderHasCloudFiles(dir.filePath(QStringLiteral("vanished")), facts));
}

// All entries have size 10, so only name, kind and attributes can decide. The text file and the
// directory carry the offline bit and still must not count, and the pinned image must not count
// despite its offline bit.
TEST(CloudFolder, WindowsOfflineImageStopsTheScan)
{
    FakeFacts facts(QStringLiteral("Windows"), QStringLiteral("C:\\pics"));
    facts.add(QStringLiteral("DJI_0001.JPG"), FakeEntry{true, 10, 0x20u});
    facts.add(QStringLiteral("DJI_0002.JPG"), FakeEntry{true, 10, 0x81000u});  // pinned
    facts.add(QStringLiteral("notes.txt"), FakeEntry{true, 10, 0x1000u});     // not an image
    facts.add(QStringLiteral("DJI_DIR.JPG"), FakeEntry{false, 10, 0x1000u});  // not a file
    EXPECT_FALSE(folderHasCloudFiles(facts.folder(), facts));
    // The same attributes as on the two ignored entries, now on a regular file with an image name,
    // are what turns the result to true.
    facts.add(QStringLiteral("PANO_0003.DNG"), FakeEntry{true, 10, 0x1000u});
    EXPECT_TRUE(folderHasCloudFiles(facts.folder(), facts));
}

}  // namespace
