#pragma once
namespace skin { class OutputFolder; void writeRowArt(OutputFolder &out); }
