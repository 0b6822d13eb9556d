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

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void storedLayout_data();
    void storedLayout();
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

void AboutTest::storedLayout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");  // labels: their size is that of their text
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPixels");  // the component's own font; 0: the form's
    QTest::addColumn<QString>("picture");

    const QString host = QString::fromLatin1(MakerHost);
    QTest::newRow("OKBtn") << "OKBtn"
                           << "TButton" << QRect(151, 236, 75, 25) << "OK" << 0 << "";
    QTest::newRow("Bevel1") << "Bevel1"
                            << "TBevel" << QRect(8, 0, 369, 225) << "" << 0 << "";
    QTest::newRow("Image1") << "Image1"
                            << "TImage" << QRect(16, 16, 104, 69) << "" << 0 << "workbench.jpg";
    QTest::newRow("Image2") << "Image2"
                            << "TImage" << QRect(269, 16, 104, 69) << "" << 0 << "workbench-mirrored.jpg";
    QTest::newRow("Image3") << "Image3"
                            << "TImage" << QRect(168, 16, 32, 32) << "" << 0 << "mouse.jpg";
    QTest::newRow("Label1") << "Label1"
                            << "TLabel" << QRect(128, 48, 116, 29) << "Penrelay" << 24 << "";
    QTest::newRow("Label2") << "Label2"
                            << "TLabel" << QRect(160, 80, 53, 13) << "Version 0.0" << 11 << "";
    QTest::newRow("link") << "link"
                          << "TLabel" << QRect(104, 144, 171, 25) << host << 20 << "";
    QTest::newRow("Label4") << "Label4"
                            << "TLabel" << QRect(17, 104, 349, 16)
                            << "Penrelay enables a PDA to be used as a graphics tablet." << 13 << "";
}

void AboutTest::storedLayout() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, fontPixels);
    QFETCH(QString, picture);

    TAboutDlg form;
    const QString mismatch = component_mismatch(form, name, className, geometry, caption);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QWidget* w = widget_of(form, qPrintable(name));
    if (fontPixels) {
        QVERIFY(w->testAttribute(Qt::WA_SetFont));
        QCOMPARE(w->font().family(), QStringLiteral("Microsoft Sans Serif"));
        QCOMPARE(w->font().pixelSize(), fontPixels);
    }
    if (auto* image = dynamic_cast<TImage*>(form.FindComponent(name.toStdString()))) {
        QCOMPARE(QString::fromStdString(image->Picture.Name), picture);
        QCOMPARE(vcl_qt::picture_shown_by(w).size(), geometry.size());  // shown at its natural size
    }
    // The OK button is the only thing that takes the focus.
    QCOMPARE(tab_chain(form).contains(name), name == "OKBtn");
}

void AboutTest::formAsStored() {
    TAboutDlg form;
    QWidget* window = vcl_qt::qt_widget(form);
    QCOMPARE(window->objectName(), QStringLiteral("AboutDlg"));
    QCOMPARE(window->windowTitle(), QStringLiteral("About Penrelay"));
    QCOMPARE(window->size(), QSize(381, 280));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->font().family(), QStringLiteral("Microsoft Sans Serif"));
    QCOMPARE(window->font().pixelSize(), 11);
    QVERIFY(form.Position == TPosition::poScreenCenter);

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    QVERIFY(qobject_cast<QPushButton*>(widget_of(form, "OKBtn"))->isDefault());
    QCOMPARE(form.OKBtn->ModalResult, mrOk);
    QVERIFY(!form.OKBtn->Cancel);
    QVERIFY(form.Bevel1->Shape == TBevelShape::bsFrame);
    QVERIFY(form.Bevel1->Style == TBevelStyle::bsLowered);
}

void AboutTest::opensCentredOnTheScreen() {
    TAboutDlg form;
    QPoint centre, screenCentre;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QWidget* window = vcl_qt::qt_widget(shown);
        centre = window->frameGeometry().center();
        screenCentre = window->screen()->availableGeometry().center();
        press_key(shown, Qt::Key_Return);
    });
    QCOMPARE(got, mrOk);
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
        QCoreApplication::processEvents();
        openAfterEsc = shown.Visible() && QApplication::activeModalWidget() == vcl_qt::qt_widget(shown);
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
        calls = opener.WaitForCalls(1, true);
        QTest::mouseClick(link, Qt::LeftButton);
        calls = opener.WaitForCalls(2, true);
        openAfterClicks = shown.Visible() && QApplication::activeModalWidget() == vcl_qt::qt_widget(shown);
        QTest::mouseClick(widget_of(shown, "OKBtn"), Qt::LeftButton);
    });
    QVERIFY(openAfterClicks);
    QCOMPARE(got, mrOk);
    QCOMPARE(calls.size(), std::size_t(2));
    for (const auto& call : calls) QCOMPARE(call.args, std::vector<std::string>{MakerHomePage});
    QVERIFY(wait_until_no_children());
}

void AboutTest::linkClickWithoutAnyXdgOpenChangesNothing() {
    NoXdgOpenOnPath nothing;
    TAboutDlg form;
    bool stillTheModalWindow = false;
    const TModalResult got = run_modal(form, [&](TForm& shown) {
        QTest::mouseClick(widget_of(shown, "link"), Qt::LeftButton);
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
