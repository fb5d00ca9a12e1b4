#pragma once
// The waypoint missions as outputs of the command line's table.
#include "cli_options.h"

Document litchiDocument(const OutputSource& source, const QString& file);
Document kmzDocument(const OutputSource& source, const QString& file);
Document qgcPlanDocument(const OutputSource& source, const QString& file);
