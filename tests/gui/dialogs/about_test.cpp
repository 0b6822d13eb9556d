// The About dialog: its stored layout, how it closes, and its link, which
// hands the home page to a stand-in xdg-open.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "dialogs/DlgAbout.h"
#include "form_inspection.h"
#include "layout_check.h"
#include "modal_driver.h"
#include "standin_xdg_open.h"
#include "vcl_test_main.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtWidgetSet.h"

// Checks the dialog from two sides. Some tests only build a TAboutDlg and read its fields and Qt
// widgets; the others show it through run_modal(), whose lambda plays the user and ends with the
// key or click expected to close the dialog. What a lambda observes while the dialog is up goes
// into captured locals, which are compared after run_modal() has returned the modal result. Each
// test builds its own form, and the link tests first set up an object that governs xdg-open, so
// that it outlives the form.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void fontsAndPictures_data();
    void fontsAndPictures();
    void formAsStored();
    void opensCentredOnTheScreen();
    void layoutIsTidy();
    void okButtonClosesWithOk();
    void enterClosesWithOk();
    void escLeavesItOpen();
    void linkLooksLikeALink();
    void eachLinkClickStartsStandInXdgOpenOnceWithTheHomePage();
    void linkClickWithoutAnyXdgOpenChangesNothing();
};

void AboutTest::fontsAndPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fontPixels");  // the component's own font; 0: the form's
    QTest::addColumn<QString>("picture");

    QTest::newRow("OKBtn") << "OKBtn" << 0 << "";
    QTest::newRow("Bevel1") << "Bevel1" << 0 << "";
    QTest::newRow("Image1") << "Image1" << 0 << "workbench.jpg";
    QTest::newRow("Image2") << "Image2" << 0 << "workbench-mirrored.jpg";
    QTest::newRow("Image3") << "Image3" << 0 << "mouse.jpg";
    QTest::newRow("Label1") << "Label1" << 24 << "";
    QTest::newRow("Label2") << "Label2" << 11 << "";
    QTest::newRow("link") << "link" << 20 << "";
    QTest::newRow("Label4") << "Label4" << 13 << "";
}

// The fonts and pictures of the components as Qt shows them (their places,
// sizes, captions and tab order are the layout test's, tests/forms/layout).
void AboutTest::fontsAndPictures() {
    QFETCH(QString, name);
    QFETCH(int, fontPixels);
    QFETCH(QString, picture);

    TAboutDlg form;
    QWidget* w = widget_of(form, qPrintable(name));
    if (fontPixels) {
        // Qt sets this attribute when a widget is given a font of its own. The size alone would
        // not show that for Label2: its 11 pixels are also the form's size.
        QVERIFY(w->testAttribute(Qt::WA_SetFont));
        QCOMPARE(w->font().family(), QStringLiteral("Microsoft Sans Serif"));
        // pixelSize() is -1 for a font set in points, so this also holds the font to pixels.
        QCOMPARE(w->font().pixelSize(), fontPixels);
    }
    // The cast gives null for whatever is not an image, so the empty picture column of those rows
    // is not compared.
    if (auto* image = dynamic_cast<TImage*>(form.FindComponent(name.toStdString()))) {
        QCOMPARE(QString::fromStdString(image->Picture.Name), picture);
        // Shown at its natural size, which is the stored one.
        QCOMPARE(vcl_qt::picture_shown_by(w).size(), QSize(image->Width(), image->Height()));
    }
}

void AboutTest::formAsStored() {
    TAboutDlg form;
    QWidget* window = vcl_qt::qt_widget(form);
    QCOMPARE(window->objectName(), QStringLiteral("AboutDlg"));
    QCOMPARE(window->font().family(), QStringLiteral("Microsoft Sans Serif"));
    QCOMPARE(window->font().pixelSize(), 11);
    QVERIFY(form.Position == TPosition::poScreenCenter);
    // The opposite of the port settings dialog, whose formAsStored() requires this flag.
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowSystemMenuHint));

    QVERIFY(qobject_cast<QPushButton*>(widget_of(form, "OKBtn"))->isDefault());
    QCOMPARE(form.OKBtn->ModalResult, mrOk);
    // Goes with escLeavesItOpen(): no button here answers to Esc.
    QVERIFY(!form.OKBtn->Cancel);
    QVERIFY(form.Bevel1->Shape == TBevelShape::bsFrame);
    QVERIFY(form.Bevel1->Style == TBevelStyle::bsLowered);
}

void AboutTest::opensCentredOnTheScreen() {
    TAboutDlg form;
    // Measured while the dialog is up but compared later: a failing QVERIFY inside the lambda
    // would return from the lambda alone, before the key that closes the dialog.
    QPoint centre, screenCentre;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QWidget* window = vcl_qt::qt_widget(shown);
        centre = window->frameGeometry().center();
        screenCentre = window->screen()->availableGeometry().center();
        press_key(shown, Qt::Key_Return);
    });
    QCOMPARE(got, mrOk);
    // manhattanLength() adds the distances in x and y. Being off by 1,1 gives 2 and passes, 2,1
    // gives 3 and fails; the slack covers the integer rounding in both centres.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2, qPrintable(QStringLiteral("centre %1,%2, screen's %3,%4")
                                                                            .arg(centre.x())
                                                                            .arg(centre.y())
                                                                            .arg(screenCentre.x())
                                                                            .arg(screenCentre.y())));
}

void AboutTest::layoutIsTidy() {
    TAboutDlg form;
    const QStringList problems = layout_problems(form);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
}

void AboutTest::okButtonClosesWithOk() {
    TAboutDlg form;
    const TModalResult got =
        run_modal(form, [](TForm& shown) { QTest::mouseClick(widget_of(shown, "OKBtn"), Qt::LeftButton); });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
}

void AboutTest::enterClosesWithOk() {
    TAboutDlg form;
    const TModalResult got = run_modal(form, [](TForm& shown) {
        // Focus can arrive after the window does, so this polls the event loop instead of looking
        // once.
        QTRY_COMPARE(vcl_qt::qt_widget(shown)->focusWidget(), widget_of(shown, "OKBtn"));
        press_key(shown, Qt::Key_Return);
    });
    QVERIFY(!modal_left_open());
    QCOMPARE(got, mrOk);
}

void AboutTest::escLeavesItOpen() {
    TAboutDlg form;
    bool openAfterEsc = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        press_key(shown, Qt::Key_Escape);
        // Lets a close that Esc may have queued take effect before the state is read.
        QCoreApplication::processEvents();
        openAfterEsc = shown.Visible() && QApplication::activeModalWidget() == vcl_qt::qt_widget(shown);
        // Ends the showing. The mrOk below then also shows that the earlier Esc left no other
        // result behind.
        press_key(shown, Qt::Key_Return);
    });
    QVERIFY(openAfterEsc);
    QCOMPARE(got, mrOk);
}

void AboutTest::linkLooksLikeALink() {
    TAboutDlg form;
    auto* link = qobject_cast<QLabel*>(widget_of(form, "link"));
    QCOMPARE(link->text(), QString::fromLatin1(MakerHost));
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);
    // The label shows the bare host while a click passes on the full address; this keeps the two
    // constants in step.
    QCOMPARE(std::string(MakerHomePage), "https://" + std::string(MakerHost) + "/");
}

void AboutTest::eachLinkClickStartsStandInXdgOpenOnceWithTheHomePage() {
    StandInXdgOpen opener;
    TAboutDlg form;
    std::vector<StandInXdgOpen::Call> calls;
    bool openAfterClicks = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        auto* link = widget_of(shown, "link");
        QTest::mouseClick(link, Qt::LeftButton);
        // Waiting between the clicks lets the first start be recorded before the second click. The
        // later wait overwrites calls, so the checks below see the list for both clicks.
        calls = opener.WaitForCalls(1, true);
        QTest::mouseClick(link, Qt::LeftButton);
        calls = opener.WaitForCalls(2, true);
        openAfterClicks = shown.Visible() && QApplication::activeModalWidget() == vcl_qt::qt_widget(shown);
        QTest::mouseClick(widget_of(shown, "OKBtn"), Qt::LeftButton);
    });
    QVERIFY(openAfterClicks);
    QCOMPARE(got, mrOk);
    // Must come before the loop, which would pass on an empty list.
    QCOMPARE(calls.size(), std::size_t(2));
    for (const auto& call : calls) QCOMPARE(call.args, std::vector<std::string>{MakerHomePage});
    QVERIFY(wait_until_no_children());
}

void AboutTest::linkClickWithoutAnyXdgOpenChangesNothing() {
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before
    // the click.
    NoXdgOpenOnPath nothing;
    TAboutDlg form;
    bool stillTheModalWindow = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QTest::mouseClick(widget_of(shown, "link"), Qt::LeftButton);
        // Gives anything the click may have queued the chance to appear before the active window
        // is read.
        QCoreApplication::processEvents();
        // No message box or other window came up over it.
        stillTheModalWindow = QApplication::activeModalWidget() == vcl_qt::qt_widget(shown) && shown.Visible();
        press_key(shown, Qt::Key_Return);
    });
    QVERIFY(stillTheModalWindow);
    QCOMPARE(got, mrOk);
}

PENRELAY_VCL_TEST_MAIN(AboutTest)
#include "about_test.moc"
