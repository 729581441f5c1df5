// SPDX-License-Identifier: GPL-3.0-or-later
// The placement dialog's list of further watermark files, each with a gain of its own, and
// its Add… and Remove buttons.
#pragma once

#include "engine/render_settings.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QTableWidget;

namespace shell {

class Dialogs;

class MoreWatermarksEditor : public QWidget {
    Q_OBJECT
public:
    // Add… asks `dialogs` for files, starting in `startFolder`.
    MoreWatermarksEditor(Dialogs& dialogs, QString startFolder, QWidget* parent);
    ~MoreWatermarksEditor() override;

    // The rows shown, in order; gains outside the engine's range are held to it.
    void setWatermarks(const std::vector<engine::ExtraWatermark>& watermarks);
    std::vector<engine::ExtraWatermark> watermarks() const;

    // The table, Add… and Remove, in reading order.
    QList<QWidget*> tabOrder() const;

signals:
    // A row was added or removed.
    void countChanged(int rows);

private:
    void addRow(const engine::ExtraWatermark& watermark);
    // Add…: the chosen files of a supported type, as far as the list has room.
    void addFiles();
    void removeSelected();
    void updateButtonsEnabled();

    Dialogs& dialogs_;
    QString startFolder_;
    QTableWidget* table = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
};

}  // namespace shell
