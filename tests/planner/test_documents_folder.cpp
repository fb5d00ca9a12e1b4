// The documents folder: where it lies, and its making at start-up.
#include "documents_folder.h"
#include "platform_facts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

// Checks where the documents folder is placed and what making it reports, on real temporary
// folders that vanish with each test. One function only works out the path, the other makes the
// folder and writes one log line to the stream it is given, which the tests read back as text.
TEST(DocumentsFolder, UnderDocumentsWhenThereIsOneElseUnderHome)
{
    QTemporaryDir home;
    EXPECT_EQ(documentsFolderFor(home.path()), home.path() + QStringLiteral("/zorvane"));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(documentsFolderFor(home.path()), home.path() + QStringLiteral("/Documents/zorvane"));
}

TEST(DocumentsFolder, CreatedOnceThenReportedAsExisting)
{
    QTemporaryDir home;
    const QString documentsFolder = home.path() + QStringLiteral("/zorvane");
    // One stream for each call, so that each log line is compared alone.
    std::ostringstream first, second;
    EXPECT_TRUE(prepareDocumentsFolder(documentsFolder, first));
    EXPECT_EQ(first.str(), "INFO:root:" + documentsFolder.toStdString() + " created\n");
    EXPECT_TRUE(QFileInfo(documentsFolder).isDir());
    EXPECT_TRUE(prepareDocumentsFolder(documentsFolder, second));
    EXPECT_EQ(second.str(), "INFO:root:" + documentsFolder.toStdString() + " exist allready\n");
}

TEST(DocumentsFolder, AFileInItsPlaceOrAnImpossiblePathIsReportedAndStartUpGoesOn)
{
    QTemporaryDir home;
    const QString occupied = home.path() + QStringLiteral("/zorvane");
    QFile file(occupied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    std::ostringstream log;
    // Whatever already lies at the path counts as existing, even a file, and it is left as it is.
    EXPECT_TRUE(prepareDocumentsFolder(occupied, log));
    EXPECT_EQ(log.str(), "INFO:root:" + occupied.toStdString() + " exist allready\n");
    EXPECT_TRUE(QFileInfo(occupied).isFile());

    // A parent that is a file cannot hold a folder, whoever runs the program.
    const QString impossible = occupied + QStringLiteral("/zorvane");
    std::ostringstream failed;
    EXPECT_FALSE(prepareDocumentsFolder(impossible, failed));
    const std::string line = failed.str();
    // rfind with position 0 matches only at the start. The reason that follows is not compared,
    // only that it stays on one line.
    EXPECT_EQ(line.rfind("ERROR:root:" + impossible.toStdString() + " could not be created: ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}
