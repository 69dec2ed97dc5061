#pragma once

#include <QComboBox>

namespace qm::qt {

// Combo1, which also knows whether the user has its list open.
class DropDownList final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    bool PopupOpen() const;
    void showPopup() override;
    void hidePopup() override;

  private:
    bool m_open = false;
};

}  // namespace qm::qt
