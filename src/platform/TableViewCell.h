#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace platform {

class Label;

// A row of a TableView, reusable by its identifier. Subviews go into
// contentView(); the cell paints its background, the selection, the
// disclosure arrow and its separator.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Gray };
    enum class AccessoryType { None, DisclosureIndicator };
    enum class EditingStyle { None, Delete };

    explicit TableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    QWidget* contentView() const { return m_contentView; }
    // The plain text label of the default cell, made on first use.
    Label* textLabel();

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    AccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(AccessoryType type);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Called by the table when the cell comes out of the reuse pool.
    virtual void prepareForReuse();

    // Table-side state.
    void setSeparatorVisible(bool visible, const QColor& color);
    bool isShowingDeleteButton() const { return m_deleteButton != nullptr; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    void showDeleteButton(const QString& title, std::function<void()> onTap);
    void hideDeleteButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Places the content view and the default label; subclasses may extend.
    virtual void layoutSubviews();

private:
    QString m_reuseIdentifier;
    QWidget* m_contentView = nullptr;
    Label* m_textLabel = nullptr;
    QPushButton* m_deleteButton = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Gray;
    AccessoryType m_accessory = AccessoryType::None;
    QColor m_background { Qt::white };
    QColor m_separatorColor { 224, 224, 224 };
    bool m_separatorVisible = false;
    bool m_selected = false;
};

} // namespace platform
