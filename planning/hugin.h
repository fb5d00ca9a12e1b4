#pragma once
// Hugin projects (.pto) of a plan. An import becomes a project of its images placed
// where they were taken, a planned grid a template of placeholder images for Hugin's
// "Apply template". Both name Hugin's internal blender, so that Hugin's own tools
// stitch them without enblend.
//
// The lines follow what the installed Hugin writes itself (pto_gen): one lens per
// image size, its values on the lens's first image and linked (`v=0`) on the others;
// bracketed pictures of one position form a stack (`j` and the position linked to
// the stack's first image, exposure left free).
#include "plan.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

// The size in pixels of an image file as stored (before any EXIF rotation, which
// Hugin does not apply), or an empty QSize when it cannot be read.
using ImageSizeOf = std::function<QSize(const QString& path)>;

struct PtoProject {
    // The project's bytes; file names in the file system's encoding.
    QByteArray text;
    // Why no project could be written; empty when `text` holds one.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The imported shots of `plan` as a project saved at `projectPath`: one image per
// shot (oneImagePerShot: a RAW file's JPEG twin stands for both) in shooting order,
// the brackets of a position in one stack (shotPositions), every file named relative
// to the project's folder (absolute where no relative path exists), its stored size
// (asked from `sizeOf` where the shot's is 0), its horizontal angle of view (from
// the image's 35 mm equivalent focal length where it has one, angleOfViewFrom35mm;
// otherwise the camera's: plan.lens.hfov for an image oriented like the lens,
// whatever its scale, and for an image turned against it the angle across its width
// at the same focal length in pixels), yaw, pitch and roll as read. Fails, writing
// nothing, without images, without an angle of view, when a size stays unknown, or
// when a name cannot be written (a line break, or a double quote together with a
// blank: Hugin reads neither).
PtoProject ptoProject(const Plan& plan, const QString& projectPath, const ImageSizeOf& sizeOf = {});

// The planned shots of `plan` as a template: placeholder names shot_0001.jpg, ...
// (one per picture, so AEB shots give stacks of three), the lens's image size and
// angle of view. A portrait lens (taller than wide) means upright portrait files,
// so the 90 degrees the camera turned for them are already in their pixels and are
// taken out of the roll. Fails without shots or without a usable lens.
PtoProject ptoTemplate(const Plan& plan);

// The horizontal angle of view in degrees of a rectilinear image of `size` pixels
// taken at a 35 mm equivalent focal length of `focal35` mm: the diagonal of the 35 mm
// frame over the image's diagonal, as Hugin reckons it.
double angleOfViewFrom35mm(double focal35, QSize size);

// File name of the template's n-th image, counted from 1 ("shot_0001.jpg").
QString ptoTemplateName(int number);
