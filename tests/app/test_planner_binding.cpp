// The window as a view of the planner: the form and the planner start alike, each
// control follows its choice both ways, and the text area gives back what the
// planner's documents assume it does.
#include "app_fixture.h"
#include "text_file.h"
#include "ui_mainwindow.h"

#include <QAbstractSlider>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// Holds the window's controls and the planner's choices against each other. First a freshly set up
// form, with no planner attached, is compared control by control with a new Planner, so that the
// two sets of defaults cannot drift apart unnoticed. Then changes are made from either side of a
// live window and must arrive at the other. Last, the planner's own text conversion is checked
// against a real QTextEdit.
TEST(PlannerBinding, ThePlannersChoicesStartAsTheFormSetsItsControlsUp)
{
    // A bare form, bound to nothing.
    QMainWindow bare;
    Ui_MainWindow ui;
    ui.setupUi(&bare);
    AppFixture f;
    // A planner of its own, so nothing the fixture's window has done to its planner can hide a
    // differing default.
    const Planner fresh(f.services);
    for (int i = 0; i < kControlCount; ++i) {
        const Control c = static_cast<Control>(i);
        const ControlState& s = fresh.control(c);
        SCOPED_TRACE(controlObjectName(c));
        // The name from controlObjectName must equal the object name in the form; a renamed
        // control is not found and stops the test at this entry.
        QObject* control = bare.findChild<QObject*>(QLatin1String(controlObjectName(c)));
        ASSERT_NE(control, nullptr);
        if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            EXPECT_EQ(controlKind(c), ControlKind::Number);
            EXPECT_EQ(s.value, slider->value());
            EXPECT_EQ(s.minimum, slider->minimum());
            EXPECT_EQ(s.maximum, slider->maximum());
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            EXPECT_EQ(controlKind(c), ControlKind::Number);
            EXPECT_EQ(s.value, spin->value());
            EXPECT_EQ(s.minimum, spin->minimum());
            EXPECT_EQ(s.maximum, spin->maximum());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(controlKind(c), ControlKind::List);
            EXPECT_EQ(s.value, combo->currentIndex());
            QStringList items;
            for (int k = 0; k < combo->count(); ++k)
                items << combo->itemText(k);
            EXPECT_EQ(s.items, items);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            EXPECT_EQ(controlKind(c), ControlKind::Box);
            EXPECT_EQ(s.value != 0, box->isChecked());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(controlKind(c), ControlKind::Label);
            EXPECT_EQ(s.text, label->text());
        } else {
            // What is none of these widgets has to be an action, for which only the kind and type
            // are compared.
            EXPECT_EQ(controlKind(c), ControlKind::Command);
            EXPECT_NE(qobject_cast<QAction*>(control), nullptr);
        }
    }
}

TEST(PlannerBinding, ControlsFollowThePlannerAndTheUserReachesIt)
{
    AppFixture f;
    MainWindow& w = f.w();
    Planner& p = w.planner();

    // A change made on the planner shows in the controls, and showing it runs nothing:
    // the camera's own change is reported once.
    int cameraChanges = 0;
    int zoomChanges = 0;
    PlannerWatch watch(p, [&](const PlannerEvent& e) {
        if (e.kind != PlannerEvent::Kind::ControlChanged)
            return;
        // A true comparison adds 1, so each counter is the number of reports for that control
        // alone.
        cameraChanges += e.control == Control::Camera;
        zoomChanges += e.control == Control::Zoom;
    });
    p.setValue(Control::Camera, 8);  // Mavic 2 Zoom
    // A second report would mean that updating the combo box came back to the planner as if the
    // user had chosen.
    EXPECT_EQ(cameraChanges, 1);
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 8);
    EXPECT_TRUE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_EQ(form(w).horizontalSlider_H->value(), p.value(Control::Columns));
    EXPECT_EQ(form(w).label_H->text(), p.control(Control::ColumnsLabel).text);
    EXPECT_EQ(f.statusText(), p.statusText());

    // A user's change reaches the planner once, and what it changes comes back.
    zoomChanges = 0;
    // setValue emits valueChanged just as a drag does, so this stands for the user moving the
    // slider.
    form(w).verticalSlider_ZO->setValue(40);
    EXPECT_EQ(zoomChanges, 1);
    EXPECT_EQ(p.value(Control::Zoom), 40);
    EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("40mm"));
    EXPECT_EQ(form(w).verticalSlider_V->value(), p.value(Control::Rows));
    EXPECT_EQ(form(w).textEdit->toPlainText(), p.document().text);
    EXPECT_EQ(form(w).actionSave_JavaScript->isEnabled(), p.isEnabled(Control::SaveJavaScript));
}

TEST(PlannerBinding, TheTextAreaGivesBackWhatThePlannerSaysItDoes)
{
    const QString texts[] = {
        QStringLiteral("plain\nlines\n"),
        QStringLiteral("ends without a break"),
        QStringLiteral("\n\nleading breaks and a trailing one\n"),
        QStringLiteral("carriage\r\nreturns\ralone\r"),
        QString::fromUtf8("no-break\xC2\xA0space, line\xE2\x80\xA8separator, paragraph\xE2\x80\xA9separator"),
        QString::fromUtf8("tab\tand \xEF\xBF\xBD replacement, umlauts \xC3\xA4\xC3\xB6"),
        QString(QChar(0xFDD0)) + QStringLiteral("frame marks") + QChar(0xFDD1),
        QString(),
    };
    QTextEdit area;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        area.setPlainText(text);
        // toPlainText turns no-break spaces into plain ones and line and paragraph separators into
        // line feeds, so a text can come back changed. Asking a live QTextEdit keeps the
        // expectation true to the Qt in use.
        EXPECT_EQ(textAsTextAreaGivesItBack(text), area.toPlainText());
    }
}

}  // namespace
