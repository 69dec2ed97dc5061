#pragma once

#include <QComboBox>

namespace qm::qt {

// Combo1, which also knows whether the user has its list open. Its entries
// are plain texts in a list model of its own: each entry added costs a row
// and a text, not an item object with a map of roles (the list holds one
// entry per interface, thousands on some hosts, all added before the window shows).
class DropDownList final : public QComboBox {
  public:
    explicit DropDownList(QWidget* parent = nullptr);
    bool PopupOpen() const;
    void showPopup() override;
    void hidePopup() override;

  private:
    bool m_open = false;
};

}  // namespace qm::qt
