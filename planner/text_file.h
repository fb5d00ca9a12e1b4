#pragma once
// The bytes of the texts the user saves.
#include <QByteArray>
#include <QString>

// The bytes of a text in the system's text mode: line feeds become the platform's
// line end and characters use the locale's encoding, without a byte order mark.
// With honourDeclaration, a text that declares ISO-8859-1 in its first line is
// written as ISO-8859-1, characters outside Latin-1 as numeric character references.
QByteArray textFileBytes(const QString& text, bool crlf, bool honourDeclaration);

// True when the text starts with an XML declaration naming ISO-8859-1.
bool declaresLatin1(const QString& text);

// A text as a text area shown it gives it back: its line and paragraph breaks (CR LF,
// CR, the Unicode separators) become line feeds and no-break spaces plain ones.
QString textAsTextAreaGivesItBack(const QString& text);
