#pragma once

#include <QStringList>
#include <QTableView>

class PhraseListModel;

/// A one-column grid of phrases. It reports every selection the user makes (a mouse press,
/// also on the row already selected, a key that moves to another row, or Return, Enter or
/// Space on the current row) through SelectCell; filling it never does.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent);

    /// Replaces the rows; the grid keeps at least one row, empty when there are no lines.
    void setRows(const QStringList& lines);
    int RowCount() const;
    QString Cell(int row) const;
    void setDefaultColumnWidth(int width);

signals:
    void SelectCell(int ACol, int ARow);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PhraseListModel* rows;
};
