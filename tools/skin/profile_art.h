#pragma once
namespace skin { class OutputFolder; void writeProfilePictures(OutputFolder &out); }
