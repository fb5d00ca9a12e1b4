#pragma once
#include <QString>

// The ten lines the text area shows at start-up and on "Readme".
QString helpText();

// Rich-text body of the About box.
QString aboutText(const QString& runtimeVersion);
