// Describes this machine and the present moment for the figures' captions.
#pragma once

#include "speedtest/ReportWriters.h"

namespace speedtest {

// Processor model, cores, memory, operating system and kernel, read from
// /proc, /etc/os-release and uname; what cannot be read is left out.
MachineInfo DescribeMachine();

}  // namespace speedtest
