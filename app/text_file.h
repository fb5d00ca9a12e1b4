#pragma once
// Writing the texts the user saves. A save either replaces the whole file or leaves
// the old one untouched; it never reports success for a file it did not write.
#include <QByteArray>
#include <QString>

// The bytes of a text in the system's text mode: line feeds become the platform's
// line end and characters use the locale's encoding, without a byte order mark.
// With honourDeclaration, a text that declares ISO-8859-1 in its first line is
// written as ISO-8859-1, characters outside Latin-1 as numeric character references.
QByteArray textFileBytes(const QString& text, bool crlf, bool honourDeclaration);

// True when the text starts with an XML declaration naming ISO-8859-1.
bool declaresLatin1(const QString& text);

// Writes atomically (temporary file beside the target, then rename). On failure
// returns false and puts the system's reason into `error`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
