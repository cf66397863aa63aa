#pragma once

// The shared double-precision geometry types and their common aliases.
#include "acoustics/math/Angle.h"
#include "acoustics/math/BBoxT.h"
#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Matrix4x4T.h"
#include "acoustics/math/Ray.h"
#include "acoustics/math/Vector3T.h"

namespace orvale::math {

using Vec3 = Vector3T<double>;
using Mat4 = Matrix4x4T<double>;
using BBox = BBoxT<double>;

} // namespace orvale::math
