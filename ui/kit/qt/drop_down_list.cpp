#include "ui/kit/qt/drop_down_list.h"

namespace tovan::kit {

DropDownList::DropDownList(QWidget* parent, std::function<void()> opening,
                           std::function<void(const std::string&)> chosen)
    : QComboBox(parent), opening_(std::move(opening)), chosen_(std::move(chosen))
{
    connect(this, &QComboBox::activated, this, [this] { chosen_(before_.toStdString()); });
}

// The dialog may fill the list again first; the field is read after it has.
void DropDownList::showPopup()
{
    opening_();
    before_ = currentText();
    QComboBox::showPopup();
}

void DropDownList::keyPressEvent(QKeyEvent* event)
{
    before_ = currentText();
    QComboBox::keyPressEvent(event);
}

void DropDownList::wheelEvent(QWheelEvent* event)
{
    before_ = currentText();
    QComboBox::wheelEvent(event);
}

}  // namespace tovan::kit
