// A list with an edit field that tells its dialog when its drop-down is about
// to open and when the user has chosen an entry, with what the field held
// before the choice: QComboBox shows the entry in the field before it says
// which was chosen.
#pragma once
#include <QComboBox>
#include <functional>
#include <string>

namespace tovan::kit {

class DropDownList final : public QComboBox {
public:
    DropDownList(QWidget* parent, std::function<void()> opening, std::function<void(const std::string&)> chosen);

    void showPopup() override;

protected:
    // The arrow keys and the wheel choose an entry with the drop-down closed.
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::function<void()> opening_;
    std::function<void(const std::string&)> chosen_;
    QString before_;  // the field's text as the last choice began
};

}  // namespace tovan::kit
