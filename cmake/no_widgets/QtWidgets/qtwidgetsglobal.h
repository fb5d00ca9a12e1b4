// Every header of Qt Widgets starts by including this one. The layers below the
// window find this file first on their include path, so a widget header reached from
// them, directly or through any other header, stops the build here.
#error "a Qt Widgets header is included below the window (planning, import, planner, preview, stitch, cli); widgets belong in app/ or preview/widget/"
