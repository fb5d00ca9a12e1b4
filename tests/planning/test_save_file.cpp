// Writing a save's bytes: devices that take fewer bytes than offered, as a filling
// disk does, and give their reason only on the write that fails outright.
#include "save_file.h"

#include <QIODevice>
#include <gtest/gtest.h>

namespace {

// Takes at most `chunk` bytes a call, and `room` bytes in all; then fails the way the
// system reports a full disk.
class FillingDisk : public QIODevice {
public:
    FillingDisk(qint64 room, qint64 chunk) : room_(room), chunk_(chunk) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray written;
    int calls = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        ++calls;
        const qint64 n = std::min({len, chunk_, room_ - written.size()});
        if (n <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        written.append(data, static_cast<int>(n));
        return n;
    }

private:
    qint64 room_;
    qint64 chunk_;
};

}  // namespace

TEST(SaveFile, ShortWritesAreContinuedAndAFullDiskGivesItsReason)
{
    const QByteArray bytes(100, 'x');
    struct Case {
        qint64 room, chunk;
        bool complete;
    };
    const Case cases[] = {
        {1000, 1000, true},  // all at once
        {1000, 7, true},     // a little each time
        {100, 30, true},     // exactly full
        {40, 1000, false},   // full after the first bytes
        {0, 1000, false},    // full from the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " bytes of room, " + std::to_string(c.chunk) + " a call");
        FillingDisk disk(c.room, c.chunk);
        QString error;
        EXPECT_EQ(writeAll(disk, bytes, &error), c.complete);
        if (c.complete) {
            EXPECT_EQ(disk.written, bytes);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(error, QStringLiteral("No space left on device"));
            EXPECT_EQ(disk.written, bytes.left(static_cast<int>(c.room)));
        }
    }
}
