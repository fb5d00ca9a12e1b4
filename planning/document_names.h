#pragma once
// Names proposed for the documents that come beside a plan's own (the extra shots, a
// comparison, missions): short, named after the plan or the folder they belong to,
// and without spaces or signs that a shell, a phone or a card reader takes otherwise.
// The plan's own documents keep the long names the planner gives them.
#include <QString>

struct PlanState;

// The name as such a file name: letters and digits kept, every run of anything else
// one '-', none at either end; "zorvane" where nothing is left.
QString shortFileName(const QString& name);

// What the documents are named after: the imported folder's own name, or for a plan
// the camera code and its columns and rows ("MAV-7x3").
QString shortDocumentName(const PlanState& s, const QString& importedFolder);

// The proposal for a new document: beside the plan's XML (or in `startFolder` before
// there is one), shortDocumentName followed by `suffix` ("-extra.csv").
QString newDocumentPath(const PlanState& s, const QString& importedFolder, const QString& startFolder,
                        const QString& suffix);
