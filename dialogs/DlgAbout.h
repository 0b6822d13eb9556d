// The About box: the program's name, version and purpose, three pictures,
// and a link that opens the maker's home page in the web browser.
#pragma once

#include <memory>
#include <string>

#include "vcl/Forms.h"

namespace Ui {
class AboutDlg;
}

class TAboutDlg : public TForm {
    Q_OBJECT

public:
    // The maker's home page, shown on the link as its host name.
    static constexpr const char* MakerHost = "penrelay.example.org";
    // The full address that the link opens: the host's home page.
    static std::string MakerHomePage();

    explicit TAboutDlg(QWidget* owner = nullptr);
    ~TAboutDlg() override;

    // A click on the link: asks the desktop to open the home page and
    // returns at once, the dialog staying open.
    void linkClick(QObject* Sender);

private:
    std::unique_ptr<Ui::AboutDlg> ui;
};
