// Found by both files through a quoted include beside them.
#pragma once

constexpr int kBatchNamesShared = 11;
