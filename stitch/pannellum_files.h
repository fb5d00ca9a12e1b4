#pragma once
// The viewer's script and style sheet, as vendored in third_party/pannellum.
#include <QByteArray>

QByteArray pannellumScript();
QByteArray pannellumStyle();
