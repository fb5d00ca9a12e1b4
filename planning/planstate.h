#pragma once
// The one record that holds the planning state of a run. The main window owns the
// only instance; handlers, generators, the import, the painter and the file
// commands read and replace its fields directly.
#include <QString>
#include <QVector>

// A shot's centre on the preview, in window pixels.
struct ShotPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ShotPoint& o) const { return x == o.x && y == o.y; }
};

struct PlanState {
    QString VERSION = QStringLiteral("2.6.0");
    QString mydocs;
    QString PLATFORM;  // "Windows", "Darwin" or "Linux": shown in the XML comment

    QString KAMERA;
    QString GRID_DIRECTION;
    QString RASTER = QStringLiteral("linear");
    bool SPLIT = false;
    QString GIMBAL = QStringLiteral("drone");
    int AHO = 3;
    int AVE = 6;
    bool NADIR = true;
    int ZENITH = 0;
    int ZENIT = 0;
    bool DISTORTION = false;
    bool MAVP = false;
    int ROLL = 0;
    bool AEB = false;

    // Lens values derived from the camera catalogue.
    double FOCAL = 20.0;
    double CROP = 0.0;
    double CCDB = 0.0;
    double CCDH = 0.0;
    int PIXH = 0;
    int PIXV = 0;
    QString RATIO = QStringLiteral("4:3");
    int MAXGIMB = 30;
    int MAXGIMBOVER = 30;
    double CUT = 25.0;
    double FOH = 0.0;
    double FOV = 0.0;

    // Output texts and proposed paths.
    QString XMLTEXT;
    QString XMLFILE;
    QString CSVTEXT;
    QString CSVFILE;
    QString JAVTEXT;
    QString JAVFILE;
    QString SVGFILE;
    QString LASTFILE;
    QString FD;
    QString LD;
    QString COOR;

    // Preview points of the current plan; one point (0, 0) alone means "no plan".
    QVector<ShotPoint> pts{ShotPoint{0.0, 0.0}};
    QVector<ShotPoint> pts2;

    // Preview geometry in window pixels.
    int XOFFSET = 0;
    int YOFFSET = 0;
    double SCALE = 1.0;
    int SX = 540;
};

inline bool isPlaceholder(const QVector<ShotPoint>& pts) { return pts.size() == 1 && pts[0] == ShotPoint{0.0, 0.0}; }
