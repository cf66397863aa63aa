#pragma once

// Meta-type declarations for the value types that the scene and viewport classes carry
// in Qt properties and signals.

#include "acoustics/math/Geometry.h"

#include <QMetaType>

#include <string>

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(orvale::math::Mat4)
Q_DECLARE_METATYPE(orvale::math::Vec3)
Q_DECLARE_METATYPE(orvale::math::BBox)
