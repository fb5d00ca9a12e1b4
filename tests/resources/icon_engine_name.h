#pragma once
// The name of the engine behind an icon, as an icon stream begins with it.
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QString>

inline QString engineOf(const QIcon& icon)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
    QDataStream in(bytes);
    QString key;
    in >> key;
    return key;
}
