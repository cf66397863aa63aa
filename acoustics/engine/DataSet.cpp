/*
 * Takes the creation stamp once, as the data set is constructed.
 */
#include "acoustics/engine/DataSet.h"

#include "acoustics/core/SteadyClock.h"

namespace orvale::acoustics {

DataSet::DataSet() : creationTime(steadyMilliseconds()) {}

} // namespace orvale::acoustics
