#pragma once
// The keys of the commands a user repeats.
class Ui_MainWindow;

// Gives each repeated command the platform's standard key for what it does and the few
// without one a key of their own:
//   Create XML                New           (Ctrl+N)
//   Create XML from Exif...   Open          (Ctrl+O: it opens a folder of images)
//   Save XML ...              Save          (Ctrl+S)
//   Save CSV ...              Ctrl+Shift+C  (no standard key; SaveAs is left free)
//   Readme                    HelpContents  (F1)
//   Quit                      Quit          (Ctrl+Q; none on Windows, where Alt+F4 closes)
//   Show coverage             Ctrl+Shift+H  (the holes)
// The keys shown are Linux's; Qt gives each platform its own for the standard ones.
void assignShortcuts(Ui_MainWindow& ui);
