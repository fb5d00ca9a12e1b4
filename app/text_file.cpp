/*
 * Turns a text into the bytes of a file and puts bytes on disk, as two separate steps with no
 * shared state. textFileBytes changes the line ends first and then encodes, choosing between
 * Latin-1 with references and the locale's encoding. writeFileAtomically takes finished bytes and
 * goes through a temporary file, except for an existing target that is neither file nor directory,
 * which is written directly.
 */
#include "text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

bool declaresLatin1(const QString& text)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    // The closing quote must follow the name, so iso-8859-15 does not match; a blank before
    // "<?xml" prevents a match too.
    static const QRegularExpression decl(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']iso-8859-1[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    return decl.match(firstLine).hasMatch();
}

namespace {

QByteArray latin1WithReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // UCS-4 joins surrogate pairs, so U+1F600 becomes the single reference &#128512; instead of
    // two invalid halves.
    const QVector<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        if (cp < 256)
            out.append(static_cast<char>(cp));
        else
            out.append("&#" + QByteArray::number(cp) + ";");
    }
    return out;
}

}  // namespace

QByteArray textFileBytes(const QString& text, bool crlf, bool honourDeclaration)
{
    QString lines = text;
    // Expects bare line feeds: a CR LF already in the text would gain a second CR.
    if (crlf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (honourDeclaration && declaresLatin1(text))
        return latin1WithReferences(lines);
    QTextCodec* codec = QTextCodec::codecForLocale();
    return codec ? codec->fromUnicode(lines) : lines.toUtf8();
}

namespace {

// Devices and pipes cannot be replaced by a renamed temporary file (and as an
// administrator the rename would replace the device itself): write into them.
bool writeInPlace(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    // Opening truncates the target. The flush brings out errors that write() alone would leave
    // hidden in the buffer.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(path);
    // A directory goes on to QSaveFile, whose open() fails and supplies the reason.
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeInPlace(path, bytes, error);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        // The reason is read before this call, because cancelling sets an error text of its own.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
