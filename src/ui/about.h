#pragma once
// The about box's text and the release notes window.

#include <QString>

class QDialog;
class QWidget;

// Rich text: program line, device line, version and the link to the download page.
QString about_text();

// Opens another non-modal "Release Notes" window owned by `owner` with the text of the resource
// "release_notes.txt". Throws KovraRuntimeException when the file cannot be read.
QDialog *show_release_notes(QWidget *owner);
