/*
 * A combo box over a plain list of strings that also tracks whether its popup is open. The combo
 * box adds, changes and removes entries through the model's row and data methods, while the open
 * flag changes just before the base class shows or hides the list.
 */
#include "DropDownList.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QStringList>

namespace qm::qt {

namespace {

// The entries' texts, shown and edited as a combo box's items are.
class EntryTexts final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_texts.size()) return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return m_texts.at(index.row());
    }
    // Only text is stored: an icon or user data set on an entry is refused, and nothing is kept of
    // it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || index.row() >= m_texts.size()) return false;
        if (role != Qt::DisplayRole && role != Qt::EditRole) return false;
        m_texts[index.row()] = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    bool insertRows(int row, int count, const QModelIndex& parent) override {
        // A row equal to the size is allowed and appends.
        if (parent.isValid() || row < 0 || row > m_texts.size() || count < 1) return false;
        beginInsertRows(parent, row, row + count - 1);
        // The new rows are empty strings; QComboBox then sets each entry's text through setData.
        m_texts.insert(row, count, QString());
        endInsertRows();
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex& parent) override {
        // Removing 2 rows from row 3 of 4 is refused, as 3 + 2 exceeds 4.
        if (parent.isValid() || row < 0 || count < 1 || row + count > m_texts.size()) return false;
        beginRemoveRows(parent, row, row + count - 1);
        m_texts.remove(row, count);
        endRemoveRows();
        return true;
    }

  private:
    QStringList m_texts;
};

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setModel(new EntryTexts(this));
}

bool DropDownList::PopupOpen() const {
    // A popup that Qt closed on its own (the window lost focus) counts as closed.
    return m_open && view()->isVisible();
}

void DropDownList::showPopup() {
    // Set first, so that PopupOpen is already true when the list becomes visible inside the base
    // call.
    m_open = true;
    QComboBox::showPopup();
}

void DropDownList::hidePopup() {
    // Closed from here on: a pick is reported after the list hides.
    m_open = false;
    QComboBox::hidePopup();
}

}  // namespace qm::qt
