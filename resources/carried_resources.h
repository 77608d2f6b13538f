#pragma once
// Data carried inside the program, found by name without regard to case.
#include <QByteArray>
#include <QString>
#include <optional>

// The resource's path (":/carried/NAME"), or none when no resource has that name.
std::optional<QString> findCarriedResource(const QString& name);
// The resource's bytes, or none when no resource has that name.
std::optional<QByteArray> readCarriedResource(const QString& name);
