// SPDX-License-Identifier: GPL-3.0-or-later
// The further watermark files as table rows: the file's name (its path as the tip) and a
// gain box.
#include "shell/more_watermarks_editor.h"

#include "shell/component_names.h"
#include "shell/dialogs.h"

#include "engine/file_types.h"
#include "engine/setting_lists.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>

namespace shell {

namespace {

constexpr int fileColumn = 0;
constexpr int gainColumn = 1;
// Bounds of the gain box in dB. Gains from outside are pulled in as well: 25 becomes 20 and -70
// becomes -60.
constexpr double minGain = -60;
constexpr double maxGain = 20;
// The first watermark is the main window's: the list holds the rest.
constexpr int maxRows = engine::maxWatermarkFiles - 1;

}  // namespace

// Builds an empty table; rows arrive through setWatermarks or addFiles.
MoreWatermarksEditor::MoreWatermarksEditor(Dialogs& dialogs, QString startFolder, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), startFolder_(std::move(startFolder)) {
    table = named(new QTableWidget(0, 2, this), PlacementControl::moreWatermarksTable);
    table->setHorizontalHeaderLabels({QStringLiteral("Further watermark files"), QStringLiteral("Gain")});
    table->horizontalHeader()->setSectionResizeMode(fileColumn, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(gainColumn, QHeaderView::ResizeToContents);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops the file names from being typed over. The gain boxes are widgets placed in their
    // cells, so they stay editable.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAccessibleName(QStringLiteral("Further watermark files"));
    table->setMinimumHeight(110);

    addButton = named(new QPushButton(QStringLiteral("Add…"), this), PlacementControl::addWatermarkButton);
    removeButton = named(new QPushButton(QStringLiteral("Remove"), this), PlacementControl::removeWatermarkButton);
    addButton->setToolTip(QStringLiteral("Copies take turns between the first watermark and these"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &MoreWatermarksEditor::addFiles);
    connect(removeButton, &QPushButton::clicked, this, &MoreWatermarksEditor::removeSelected);
    connect(table, &QTableWidget::itemSelectionChanged, this, &MoreWatermarksEditor::updateButtonsEnabled);
    // No selection signal has been sent yet, so the buttons' first state is set by hand: Remove
    // starts disabled.
    updateButtonsEnabled();
}

MoreWatermarksEditor::~MoreWatermarksEditor() = default;

// Replaces all rows. Entries beyond maxRows are dropped without a message, and countChanged is not
// emitted, so a caller that tracks the count must update it itself.
void MoreWatermarksEditor::setWatermarks(const std::vector<engine::ExtraWatermark>& watermarks) {
    table->setRowCount(0);
    for (const engine::ExtraWatermark& watermark : watermarks)
        if (table->rowCount() < maxRows) addRow(watermark);
    updateButtonsEnabled();
}

// Relies on addRow having filled both cells of a row: neither the item nor the gain box is checked
// for null. The path comes from the item's user data, as the visible text is just the file's name.
std::vector<engine::ExtraWatermark> MoreWatermarksEditor::watermarks() const {
    std::vector<engine::ExtraWatermark> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto* gain = qobject_cast<const QDoubleSpinBox*>(table->cellWidget(row, gainColumn));
        rows.push_back({table->item(row, fileColumn)->data(Qt::UserRole).toString().toStdString(), gain->value()});
    }
    return rows;
}

// Correct only for the rows present at the call. Adding or removing rows changes the gain boxes,
// so ask again after countChanged.
QList<QWidget*> MoreWatermarksEditor::tabOrder() const {
    QList<QWidget*> order {table};
    for (int row = 0; row < table->rowCount(); ++row)
        order << table->cellWidget(row, gainColumn);
    return order << addButton << removeButton;
}

// Appends at the end without checking maxRows; both callers do that first.
void MoreWatermarksEditor::addRow(const engine::ExtraWatermark& watermark) {
    const QString path = QString::fromStdString(watermark.file);
    const int row = table->rowCount();
    table->insertRow(row);
    auto* file = new QTableWidgetItem(QFileInfo(path).fileName());
    file->setData(Qt::UserRole, path);
    file->setToolTip(path);
    table->setItem(row, fileColumn, file);
    auto* gain = new QDoubleSpinBox(table);
    // Decimals and range precede setValue, which rounds and clamps to them: a gain of 2.34 is
    // kept, and later returned by watermarks, as 2.3.
    gain->setDecimals(1);
    gain->setRange(minGain, maxGain);
    gain->setSuffix(QStringLiteral(" dB"));
    gain->setValue(watermark.gainDb);
    gain->setAccessibleName(QStringLiteral("Gain of %1").arg(file->text()));
    // The table takes ownership of the gain box and deletes it with the row.
    table->setCellWidget(row, gainColumn, gain);
}

// Room and file type are tested for each path, so a choice can be taken in part: with two places
// free and five valid files, the first two are added. Duplicates are kept, and new rows start at 0
// dB. countChanged is emitted even when nothing was added.
void MoreWatermarksEditor::addFiles() {
    const QStringList files = dialogs_.openFiles(window(), QStringLiteral("Add watermark files"), startFolder_,
                                                 QStringLiteral("Supported files (*.wav *.aiff *.aif *.ogg *.mp3)"));
    for (const QString& path : files)
        if (table->rowCount() < maxRows && engine::validFileType(path.toStdString())) addRow({path.toStdString(), 0});
    updateButtonsEnabled();
    emit countChanged(table->rowCount());
}

void MoreWatermarksEditor::removeSelected() {
    // Sorted from the highest row down, since removing a row shifts those below it up. With rows 1
    // and 3 selected, 3 goes first; removing 1 first would turn 3 into 2, and the wrong row would
    // follow.
    std::set<int, std::greater<>> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.insert(index.row());
    for (const int row : rows)
        table->removeRow(row);
    updateButtonsEnabled();
    emit countChanged(table->rowCount());
}

// Runs after each change to the rows or the selection: Add depends on the number of rows, Remove
// on whether something is selected.
void MoreWatermarksEditor::updateButtonsEnabled() {
    addButton->setEnabled(table->rowCount() < maxRows);
    removeButton->setEnabled(table->selectionModel()->hasSelection());
}

}  // namespace shell
