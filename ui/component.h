#pragma once

#include <QObject>
#include <QVariant>

// Every component of the window carries a Tag, a number for the program's
// own use: 99 marks the command controls, which are enabled and disabled
// together.
inline constexpr int kCommandControlTag = 99;

inline void SetTag(QObject *component, int tag) { component->setProperty("Tag", tag); }

inline int Tag(const QObject *component) { return component->property("Tag").toInt(); }
