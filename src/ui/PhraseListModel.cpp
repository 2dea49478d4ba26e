/*
 * Serves a list of phrases from one joined string and a vector of offsets, which setPhrases()
 * rebuilds together inside a model reset. phrase() cuts a row out again for data(), flags() and
 * setData().
 */
#include "ui/PhraseListModel.h"

void PhraseListModel::setPhrases(const QStringList& phrases) {
    beginResetModel();
    qsizetype length = 0;
    for (const QString& phrase : phrases) length += phrase.size();
    text.clear();
    text.reserve(length);
    starts.clear();
    starts.reserve(size_t(phrases.size()) + 1);
    for (const QString& phrase : phrases) {
        starts.push_back(text.size());
        text.append(phrase);
    }
    // "ab" and "cde" make "abcde" with starts 0, 2 and 5, so row 1 is the 3 characters from 2.
    starts.push_back(text.size());
    text.squeeze();
    endResetModel();
}

QString PhraseListModel::phrase(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const size_t at = size_t(row);
    return text.sliced(starts[at], starts[at + 1] - starts[at]);
}

int PhraseListModel::rowCount(const QModelIndex& parent) const {
    // Before the first setPhrases() starts is empty, and size() - 1 would wrap around.
    return parent.isValid() || starts.empty() ? 0 : int(starts.size() - 1);
}

QVariant PhraseListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    return phrase(index.row());
}

Qt::ItemFlags PhraseListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (!phrase(index.row()).isEmpty()) flags |= Qt::ItemIsEditable;
    return flags;
}

bool PhraseListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const QString edit = value.toString();
    if (edit != phrase(index.row())) emit edited(index.row(), edit);
    // False even after edited(): the row keeps its old text until setPhrases() brings a new list.
    return false;
}
