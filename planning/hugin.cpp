#include "hugin.h"

#include "numbers.h"
#include "positions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cmath>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The widest panorama whose width and height Hugin's integer fields hold (even).
constexpr double kMaxPanoramaWidth = 2147483646.0;

double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }

// One image line of the project.
struct Image {
    QByteArray name;  // the n field as written, quotes included
    QSize size;
    double hfov = 0.0;
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
    int lens = 0;   // index of the image that carries the lens values
    int stack = 0;  // index of the image that carries the position
};

// The lens values Hugin keeps per lens, in the order Hugin writes them around the
// per-image ones.
const char* const LENS_BEFORE[] = {"Ra", "Rb", "Rc", "Rd", "Re"};
const char* const LENS_AFTER[] = {"a", "b", "c", "d", "e", "g", "t", "Va", "Vb", "Vc", "Vd", "Vx", "Vy"};
// Position values shared by the pictures of one stack.
const char* const POSITION_SHIFTS[] = {"TrX", "TrY", "TrZ", "Tpy", "Tpp"};

QByteArray ascii(const QString& text) { return text.toLatin1(); }
QByteArray decimal(double value) { return ascii(num::decimalText(value)); }
QByteArray integer(long long value) { return ascii(num::intText(value)); }

// A value of its own, or the link to the image that holds it.
QByteArray field(const char* key, const QByteArray& value, int self, int owner)
{
    return QByteArray(key) + (self == owner ? value : "=" + integer(owner));
}

// Zero values that start a lens (vignetting's Va is a factor: 1).
QByteArray lensStart(const char* key) { return qstrcmp(key, "Va") == 0 ? "1" : "0"; }

QByteArray imageLine(const QVector<Image>& images, int i)
{
    const Image& im = images[i];
    QByteArray line = "i w" + integer(im.size.width()) + " h" + integer(im.size.height()) + " f0 "
        + field("v", decimal(im.hfov), i, im.lens);
    for (const char* key : LENS_BEFORE)
        line += " " + field(key, lensStart(key), i, im.lens);
    line += " Eev0 Er1 Eb1";
    // Hugin's own yaws run from -180 to 180.
    line += " " + field("r", decimal(num::angleValue(im.roll)), i, im.stack);
    line += " " + field("p", decimal(num::angleValue(im.pitch)), i, im.stack);
    line += " " + field("y", decimal(num::yawHalfTurns(im.yaw)), i, im.stack);
    for (const char* key : POSITION_SHIFTS)
        line += " " + field(key, "0", i, im.stack);
    line += " " + field("j", "0", i, im.stack);
    for (const char* key : LENS_AFTER)
        line += " " + field(key, lensStart(key), i, im.lens);
    line += " Vm5 n" + im.name + "\n";
    return line;
}

// Every position but the anchor (image 0) may be moved by Hugin's optimiser; lens
// and exposure stay until the user asks for more.
QByteArray optimiserLines(const QVector<Image>& images)
{
    QByteArray out;
    for (int i = 1; i < images.size(); ++i) {
        if (images[i].stack != i)
            continue;
        for (const char* key : {"y", "p", "r"})
            out += "v " + QByteArray(key) + integer(i) + "\n";
    }
    return out + "v\n";
}

// Wide enough to keep the sharpest lens's pixels at the image centre, which is the
// size Hugin's own optimal-size calculation arrives at; even, so that the height is
// exactly half. Nothing when the width does not fit the project's integer field (a
// hostile image width, a tiny angle of view); `widest` then names the image that
// asks for it.
std::optional<QSize> panoramaSize(const QVector<Image>& images, int* widest = nullptr)
{
    double width = 2.0;
    for (int i = 0; i < images.size(); ++i) {
        const Image& im = images[i];
        const double focalPixels = im.size.width() / 2.0 / std::tan(radians(im.hfov) / 2.0);
        const double needed = 2.0 * kPi * focalPixels;
        if (!(needed <= kMaxPanoramaWidth)) {
            if (widest)
                *widest = i;
            return std::nullopt;
        }
        width = std::max(width, needed);
    }
    const int even = static_cast<int>(std::ceil(width / 2.0)) * 2;
    return QSize(even, even / 2);
}

// `document`: "project" or "template".
QString tooWide(const QString& what, QSize size, double hfov, const QString& document)
{
    return QStringLiteral("The panorama of %1 (%2 x %3 pixels, %4\u00b0 wide) would be more than %5 pixels wide, "
                          "more than a Hugin %6 holds, so no Hugin %6 was written.")
        .arg(what, num::intText(size.width()), num::intText(size.height()), num::decimalText(hfov),
            num::intText(static_cast<long long>(kMaxPanoramaWidth)), document);
}

QByteArray projectText(const QVector<Image>& images)
{
    const QSize pano = *panoramaSize(images);
    QByteArray out = "# hugin project file\n#hugin_ptoversion 2\n";
    out += "p f2 w" + integer(pano.width()) + " h" + integer(pano.height()) + " v360 k0 E0 R0 n\"TIFF_m c:LZW\"\n";
    out += "m i0\n\n# image lines\n";
    for (int i = 0; i < images.size(); ++i)
        out += imageLine(images, i);
    out += "\n# specify variables that should be optimized\n" + optimiserLines(images);
    out += "\n# control points\n\n";
    out += "#hugin_optimizeReferenceImage 0\n"
           "#hugin_blender internal\n"
           "#hugin_remapper nona\n"
           "#hugin_outputLDRBlended true\n"
           "#hugin_outputImageType tif\n"
           "#hugin_outputImageTypeCompression LZW\n";
    return out;
}

// Hugin reads a quoted name up to the next double quote and an unquoted one up to
// the next blank, both within one line, and knows no escapes. A name with a quote
// but no blank therefore goes unquoted (behind "./" when the quote comes first,
// which would open a quoted name); a name with both, or with a line break, has no
// form Hugin reads back.
std::optional<QByteArray> nameField(const QByteArray& path)
{
    if (path.contains('\n') || path.contains('\r'))
        return std::nullopt;
    if (!path.contains('"'))
        return "\"" + path + "\"";
    if (path.contains(' ') || path.contains('\t'))
        return std::nullopt;
    return path.startsWith('"') ? "./" + path : path;
}

// Relative to the project's folder where the two share a root; Qt gives the
// absolute path where they do not (another drive).
QString projectRelativePath(const QDir& projectFolder, const QString& file)
{
    return projectFolder.relativeFilePath(QFileInfo(file).absoluteFilePath());
}

bool usableAngle(double hfov) { return std::isfinite(hfov) && hfov > 0.0 && hfov < 180.0; }

bool finiteAngles(const Shot& shot)
{
    return std::isfinite(shot.yaw) && std::isfinite(shot.pitch) && std::isfinite(shot.roll);
}

// An image's own 35 mm equivalent focal length, where it has one, gives its angle
// of view as Hugin's own project start (pto_gen) reckons it. Otherwise the lens's
// angle of view spans its width: an image as wide as the lens (its long side the
// same way, whatever its scale or crop of the short side) keeps it; an image turned
// by 90 degrees sees across its width what the lens sees across its height, at the
// same focal length in pixels.
double horizontalAngle(const Lens& lens, const Shot& shot, QSize size)
{
    if (shot.focal35 > 0.0 && std::isfinite(shot.focal35)) {
        const double fromImage = angleOfViewFrom35mm(shot.focal35, size);
        if (usableAngle(fromImage))
            return fromImage;
    }
    const bool lensLandscape = lens.width <= 0 || lens.height <= 0 || lens.width >= lens.height;
    const bool imageLandscape = size.width() >= size.height();
    if (lensLandscape == imageLandscape)
        return lens.hfov;
    return degrees(2.0 * std::atan(std::tan(radians(lens.hfov) / 2.0) * size.width() / size.height()));
}

// The next image of `images` at the shot's position: a position of its own, or
// the stack of the image before.
Image placed(const QVector<Image>& images, const Shot& shot, bool startsStack)
{
    Image im;
    im.yaw = shot.yaw;
    im.pitch = shot.pitch;
    im.roll = shot.roll;
    im.stack = images.isEmpty() || startsStack ? images.size() : images.back().stack;
    return im;
}

// One image per picture (at least one per shot); a shot that does not start a
// position joins the stack of the one before, as do a shot's further pictures.
QVector<Image> imagesOf(const QVector<Shot>& shots)
{
    QVector<Image> images;
    for (const Shot& shot : shots) {
        const int pictures = std::max(1, static_cast<int>(shot.pictures.size()));
        for (int k = 0; k < pictures; ++k)
            images.append(placed(images, shot, k == 0 && startsPosition(shot)));
    }
    return images;
}

// Images of one size share a lens; Hugin keeps one size per lens.
void assignLenses(QVector<Image>& images)
{
    for (int i = 0; i < images.size(); ++i) {
        images[i].lens = i;
        for (int j = 0; j < i; ++j) {
            if (images[j].lens == j && images[j].size == images[i].size) {
                images[i].lens = j;
                break;
            }
        }
    }
}

PtoProject failure(const QString& error) { return PtoProject{QByteArray(), error}; }

}  // namespace

double angleOfViewFrom35mm(double focal35, QSize size)
{
    // A 35 mm frame's diagonal, shared out between width and height in the image's
    // proportions.
    const double diagonal = std::hypot(36.0, 24.0);
    const double ratio = static_cast<double>(size.width()) / size.height();
    const double sensorWidth = diagonal / std::sqrt(1.0 + 1.0 / (ratio * ratio));
    return degrees(2.0 * std::atan(sensorWidth / 2.0 / focal35));
}

QString ptoTemplateName(int number) { return QStringLiteral("shot_%1.jpg").arg(number, 4, 10, QLatin1Char('0')); }

PtoProject ptoProject(const Plan& plan, const QString& projectPath, const ImageSizeOf& sizeOf)
{
    if (plan.shots.isEmpty())
        return failure(QStringLiteral("No image could be read, so no Hugin project was written."));
    const QDir projectFolder = QFileInfo(projectPath).absoluteDir();
    QVector<Image> images;
    for (const QVector<int>& position : shotPositions(plan.shots)) {
        for (int k = 0; k < position.size(); ++k) {
            const Shot& shot = plan.shots[position[k]];
            if (shot.file.isEmpty())
                return failure(QStringLiteral("A shot has no image file, so no Hugin project was written."));
            if (!finiteAngles(shot))
                return failure(QStringLiteral("The angles of ") + shot.file + QStringLiteral(" are not numbers."));
            QSize size(shot.width, shot.height);
            if ((size.width() <= 0 || size.height() <= 0) && sizeOf)
                size = sizeOf(shot.file);
            if (size.width() <= 0 || size.height() <= 0)
                return failure(QStringLiteral("The size of ") + shot.file + QStringLiteral(" could not be read."));
            const double hfov = horizontalAngle(plan.lens, shot, size);
            if (!usableAngle(hfov))
                return failure(
                    QStringLiteral("The camera's angle of view is not known, so no Hugin project was written."));
            const std::optional<QByteArray> name
                = nameField(QFile::encodeName(projectRelativePath(projectFolder, shot.file)));
            if (!name)
                return failure(QStringLiteral("Hugin cannot read the name of ") + shot.file
                    + QStringLiteral(" (a line break, or a double quote together with a blank): rename it."));
            Image im = placed(images, shot, k == 0);
            im.name = *name;
            im.size = size;
            im.hfov = hfov;
            images.append(im);
        }
    }
    int widest = 0;
    if (!panoramaSize(images, &widest))
        return failure(
            tooWide(plan.shots[widest].file, images[widest].size, images[widest].hfov, QStringLiteral("project")));
    assignLenses(images);
    return PtoProject{projectText(images), QString()};
}

PtoProject ptoTemplate(const Plan& plan)
{
    if (plan.shots.isEmpty())
        return failure(QStringLiteral("The plan has no shots, so no Hugin template was written."));
    const Lens& lens = plan.lens;
    if (!usableAngle(lens.hfov) || lens.width <= 0 || lens.height <= 0)
        return failure(
            QStringLiteral("The camera's angle of view or image size is not known, so no Hugin template was written."));
    for (const Shot& shot : plan.shots)
        if (!finiteAngles(shot))
            return failure(QStringLiteral("A shot's angles are not numbers, so no Hugin template was written."));
    const double portraitTurn = lens.height > lens.width ? 90.0 : 0.0;
    QVector<Image> images = imagesOf(plan.shots);
    for (int i = 0; i < images.size(); ++i) {
        Image& im = images[i];
        im.name = "\"" + ascii(ptoTemplateName(i + 1)) + "\"";
        im.size = QSize(lens.width, lens.height);
        im.hfov = lens.hfov;
        im.roll -= portraitTurn;
    }
    if (!panoramaSize(images))
        return failure(tooWide(QStringLiteral("the camera's pictures"), QSize(lens.width, lens.height), lens.hfov,
            QStringLiteral("template")));
    assignLenses(images);
    return PtoProject{projectText(images), QString()};
}
