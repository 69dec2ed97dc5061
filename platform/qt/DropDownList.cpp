#include "DropDownList.h"

#include <QAbstractItemView>

namespace qm::qt {

bool DropDownList::PopupOpen() const {
    // A popup that Qt closed on its own (the window lost focus) counts as closed.
    return m_open && view()->isVisible();
}

void DropDownList::showPopup() {
    m_open = true;
    QComboBox::showPopup();
}

void DropDownList::hidePopup() {
    // Closed from here on: a pick is reported after the list hides.
    m_open = false;
    QComboBox::hidePopup();
}

}  // namespace qm::qt
