/*
 * Turns Qt's kernel type into one display name; an empty type counts as Linux, and an unlisted one
 * is merely capitalised.
 */
#include "platform_name.h"

#include <QSysInfo>

QString runningPlatformName()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("Darwin");
    if (kernel == QLatin1String("linux") || kernel.isEmpty())
        return QStringLiteral("Linux");
    return kernel.left(1).toUpper() + kernel.mid(1);
}
