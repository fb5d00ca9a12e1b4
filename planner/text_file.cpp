/*
 * Encodes a text for saving: line ends are converted first, then the characters go out as Latin-1
 * with numeric references or in the locale's encoding, depending on the caller's flag and the
 * text's own XML declaration. A separate function normalises breaks and blanks one character at a
 * time and takes no part in saving.
 */
#include "text_file.h"

#include <QRegularExpression>

bool declaresLatin1(const QString& text)
{
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression decl(QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']iso-8859-1[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    return decl.match(firstLine).hasMatch();
}

namespace {

QByteArray latin1WithReferences(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Surrogate pairs are joined here, so a character beyond 16 bits gives one reference instead
    // of two invalid halves.
    const QVector<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        // Code points up to 255 equal their Latin-1 byte; the euro sign, 8364, goes out as
        // &#8364;.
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
    if (crlf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (honourDeclaration && declaresLatin1(text))
        return latin1WithReferences(lines);
    return lines.toLocal8Bit();
}


QString textAsTextAreaGivesItBack(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort c = text[i].unicode();
        switch (c) {
        // A lone CR also gives one line feed, so CR LF CR yields two.
        case '\r':
            // CR LF is one break.
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append(QLatin1Char('\n'));
            break;
        case 0x2028:  // line separator
        case 0x2029:  // paragraph separator
        case 0xFDD0:  // the text document's frame marks
        case 0xFDD1:
            out.append(QLatin1Char('\n'));
            break;
        case 0x00A0:
            out.append(QLatin1Char(' '));
            break;
        default:
            out.append(text[i]);
        }
    }
    return out;
}
