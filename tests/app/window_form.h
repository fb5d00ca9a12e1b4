/*
 * Gives the tests typed pointers to the window's widgets, menus and actions. One macro list drives
 * both the fields of the struct and the lookups that fill them, so a control is added in a single
 * place. The first call of form() for a window resolves the listed names with findChild and keeps
 * the result in a QObject parented to that window. Later calls find that child again and hand back
 * the same struct.
 */
#pragma once
// The window's controls for the tests, found by the object names that scripts use too:
// the form itself is the window's own.
#include "mainwindow.h"
#include "preview_widget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <stdexcept>
#include <string>

// The second argument is both the field's name and, turned into a string, the object name searched
// for. Spelling and case therefore have to match the window's objects: actionTarvio and
// actiontarvio are two different entries.
#define ZORVANE_FORM_MEMBERS(X) \
    X(PreviewWidget, widget) \
    X(QAction, actionVersion) \
    X(QAction, actionCreate_XML) \
    X(QAction, actionSave_XML) \
    X(QAction, actionMission) \
    X(QAction, actionTarvio) \
    X(QAction, actionSave_SVG) \
    X(QAction, actionSave_JavaScript) \
    X(QAction, actionOptimize) \
    X(QAction, actionLoad_Pano) \
    X(QAction, actionSave_CSV) \
    X(QAction, actionReadme) \
    X(QAction, actionMavic) \
    X(QAction, actionSpark) \
    X(QAction, actionP4P) \
    X(QAction, actionMavic_Air) \
    X(QAction, actionMavic_2_Pro) \
    X(QAction, actionMavic_2_Zoom) \
    X(QAction, actiontarvio) \
    X(QAction, actionLitchi) \
    X(QAction, actionOstrani) \
    X(QAction, actionDroneBlocks) \
    X(QAction, actionCreate_XML_from_Exif) \
    X(QAction, actionEqui_2_Cube) \
    X(QAction, actionCube_2_Equi) \
    X(QAction, actionQuit) \
    X(QAction, actionSave_Hugin) \
    X(QAction, actionStitch) \
    X(QAction, actionOpen_360_view) \
    X(QAction, actionSave_Litchi) \
    X(QAction, actionSave_KMZ) \
    X(QAction, actionSave_QGC) \
    X(QAction, actionShow_coverage) \
    X(QAction, actionSave_fill_shots) \
    X(QAction, actionCompare_plan) \
    X(QWidget, centralwidget) \
    X(QComboBox, comboBox_D) \
    X(QComboBox, comboBox_P) \
    X(QSlider, horizontalSlider_H) \
    X(QSlider, verticalSlider_V) \
    X(QLabel, label_H) \
    X(QLabel, label_V) \
    X(QCheckBox, checkBox_nadir) \
    X(QCheckBox, checkBox_O) \
    X(QCommandLinkButton, commandLinkButton) \
    X(QComboBox, comboBox_F) \
    X(QTextEdit, textEdit) \
    X(QSpinBox, spinBoxCut) \
    X(QPushButton, pushButtonOpt) \
    X(QLabel, label_ov) \
    X(QCheckBox, checkBox_lin) \
    X(QCheckBox, checkBox_dis) \
    X(QCheckBox, checkBox_MavP) \
    X(QComboBox, comboBox_Z) \
    X(QSlider, verticalSlider_MG) \
    X(QLabel, label_MG) \
    X(QSlider, verticalSlider_ZO) \
    X(QLabel, label_ZO) \
    X(QCheckBox, checkBox_AEB) \
    X(QMenuBar, menubar) \
    X(QMenu, menuAbout) \
    X(QMenu, menuDroneBlocks) \
    X(QMenu, menuKorvelo) \
    X(QMenu, menuDJI_GO4) \
    X(QMenu, menuAPP) \
    X(QMenu, menuView) \
    X(QMenu, menuHelp) \
    X(QStatusBar, statusbar) \
    X(QToolBar, toolBar)

struct Form {
#define ZORVANE_FORM_MEMBER(Type, name) Type* name = nullptr;
    ZORVANE_FORM_MEMBERS(ZORVANE_FORM_MEMBER)
#undef ZORVANE_FORM_MEMBER
};

namespace formdetail {

// The search goes through nested children too, and matches type as well as name. Throwing with the
// name makes a test fail with the missing control spelled out, where a null pointer would crash it
// at the first use.
template <typename T>
T* find(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        throw std::runtime_error(std::string("the window has no ") + name);
    return found;
}

// Kept as a child of the window, so that it goes with it.
struct FormHolder : QObject {
    Form form;
};

}  // namespace formdetail

// The controls of `window`, looked up once per window.
inline Form& form(const MainWindow& window)
{
    auto& w = const_cast<MainWindow&>(window);
    // FormHolder has no Q_OBJECT of its own, so findChild cannot tell it from another QObject by
    // type. The object name is what identifies it.
    auto* holder = w.findChild<formdetail::FormHolder*>(QStringLiteral("testForm"), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new formdetail::FormHolder;
        holder->setObjectName(QStringLiteral("testForm"));
        // From here the window owns the holder and deletes it with its other children, so a
        // returned reference must not outlive the window.
        holder->setParent(&w);
#define ZORVANE_FORM_MEMBER(Type, name) holder->form.name = formdetail::find<Type>(w, #name);
        ZORVANE_FORM_MEMBERS(ZORVANE_FORM_MEMBER)
#undef ZORVANE_FORM_MEMBER
    }
    return holder->form;
}
