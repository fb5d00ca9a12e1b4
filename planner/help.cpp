/*
 * Puts together the help text for the text area and the body of the About box from literals, the
 * configured addresses and the version texts, anew on each call and without keeping state.
 */
#include "help.h"

#include "zorvane_config.h"

#include <QLibraryInfo>

QString helpText()
{
    // Plain text in which each line brings its own line end. The address macros must be string
    // literals, since QStringLiteral takes nothing else. The planner stores this text in XMLTEXT,
    // where the XML of a plan otherwise stands.
    return QStringLiteral("The general workflow is:\n\n")
        + QStringLiteral("Copy your image files from the aircraft to the computer in a folder (not a Cloud!). You can use original DJI JPG or DNG files.\n")
        + QStringLiteral("Do not use post-processed image files with Adobe Lightroom or Photomatix Pro. The XMP entries could be deleted.\n")
        + QStringLiteral("The filename is encoded with ISO-8859-1, not utf-8. Be careful with umlauts. I use exiv2 to read EXIF and XMP.\n")
        + QStringLiteral("Use the <Create XML from Exif> button to select the image folder. DJI* or PANO* must be included in the image name.\n")
        + QStringLiteral("The zorvane extracts yaw and pitch positions from the original DJI image files and creates an xml file.\n")
        + QStringLiteral("This xml file is used in PTGui, Autopano Giga and Hugin to merge the images.\n")
        + QStringLiteral("For information on creating Zenith shots, please watch my videos on YouTube ")
        + QStringLiteral(ZORVANE_URL_VIDEOS) + QStringLiteral("\n")
        + QStringLiteral("For more information visit ") + QStringLiteral(ZORVANE_URL_PRODUCT) + QStringLiteral("\n\n")
        + QStringLiteral("Happy Stitching!\n\n");
}

QString aboutText(const QString& runtimeVersion)
{
    // QT_VERSION_STR is the version of the Qt headers used for the build, fixed at compile time;
    // runtimeVersion is the caller's text and goes into the markup unchanged.
    return QStringLiteral("<b></b>")
        + QStringLiteral("<p>A program for optimized stitching, lens calculation for individual overlaping 20% to 40% with "
                         "Autopano and PtGui, papywizard xml import for DJI APP's DJI Fly, DJI Pilot, tarvio 3D, Litchi</p>")
        + QStringLiteral("<p>") + runtimeVersion + QStringLiteral(" QT ") + QStringLiteral(QT_VERSION_STR) + QStringLiteral("</p>");
}
