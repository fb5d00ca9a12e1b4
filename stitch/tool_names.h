#pragma once
// The names Hugin's tools are given. They make every name absolute from the folder
// they run in and pass projects between their parts as text, where a double quote
// ends a name and a line break a line: one of those anywhere in the path of the
// pictures or of the output folder crashes cpfind or has nona open half a name. So
// the tools see names of the program's own making only: the pictures through links
// of plain names in the work folder, and the work folder itself, where its own path
// is not plain, by a name the tools take as it is and the system leads to it.
#include <QHash>
#include <QString>
#include <QStringList>

// Whether Hugin's tools take `name` as it stands: no double quote, no control
// character (line breaks among them). Blanks and any other letters are fine.
bool plainForHugin(const QString& name);

// The folder of the links to the pictures, inside the work folder.
constexpr const char* kPictureLinksFolder = "pictures";

// Each picture (by its path as given) and the name of its link.
using PictureLinks = QHash<QString, QString>;

// Links in `folder` (made where it is missing; links of an earlier stitch there are
// replaced) to each of `pictures`: named as the picture where its name is plain and
// not taken, else picture_0001 and on, with the picture's suffix where that is plain.
// Empty, with `error` set, when they cannot be made (a file system without links, a
// file of that name that is no link).
PictureLinks linkPictures(const QString& folder, const QStringList& pictures, QString* error);

// Where the tools find `workFolder` when they run in it: empty where names relative
// to it serve (its path, links resolved as the tools' working folder has it, is
// plain), else a name of the running tool's own working folder that the tools do not
// resolve (/proc/self/cwd); empty too where the system has none.
QString toolFolder(const QString& workFolder);

// `name`, a file of the work folder, as the tools are given it.
QString toolPath(const QString& toolFolder, const QString& name);

// `name` with every character Hugin's tools do not take as '_', for the folders a
// kept project names beside it.
QString plainFolderName(const QString& name);
