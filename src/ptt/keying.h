#pragma once
// Keying choices stored in the settings.

namespace zeb {

enum class TxPort { Sound, SoundAndCom, Com };
enum class PttLine { Rts, Dtr, Both };
enum class FskMethod { Software, Uart };
enum class FskLine { TxD, Rts, Dtr };

} // namespace zeb
