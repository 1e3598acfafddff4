# Sourced by the job scripts after $work and $cli are set: a program
# folder of its own in $work/prog with the command line programs, a
# catalogue holding only the worked example's profile (a 640x360 MP4 at
# 1500 kb/s, so the picture is always re-encoded) and the core choice of
# the example (index 0). Sets $q to the program.
prog=$work/prog
mkdir -p "$prog/OutputVideo"
# The launcher starts the reading or the engine program beside it.
cp "$cli" "$cli-read" "$cli-engine" "$prog/"
cat > "$prog/format.dat" <<'DAT'
<Product>
<Format Id="1" Ext=".mp4" ShortName="MP4" Picture="MP4" categoryid="2">
  <Name>Worked example MP4 640x360</Name>
  <Icon>MP4</Icon>
  <Note>H.264/AAC 640x360 at 1500 kb/s</Note>
  <SizeList>640*360</SizeList>
  <FrameRateList>Smart Fit</FrameRateList>
  <VideoBitrateList>1500 kbps</VideoBitrateList>
  <AudioBitrateList>128 kbps</AudioBitrateList>
  <SampleRateList>44100 Hz</SampleRateList>
  <ChannelList>2 Channels Stereo</ChannelList>
  <AudioEnclist>Smart Fit,aac</AudioEnclist>
  <VideoEnclist>Smart Fit,h264</VideoEnclist>
  <Output>
    <Width>640</Width>
    <categoryid>2</categoryid>
    <Height>360</Height>
    <Video_Bitrate>1500000</Video_Bitrate>
    <Frame_Rate>-1000</Frame_Rate>
    <Sample_Rate>44100</Sample_Rate>
    <Audio_Bitrate>128000</Audio_Bitrate>
    <Channels>2</Channels>
    <Interpolation>0</Interpolation>
    <ResizeStyle>0</ResizeStyle>
    <Zoom>0</Zoom>
    <AudioEncoder>-1</AudioEncoder>
    <VideoEncoder>-1</VideoEncoder>
    <Norm>0</Norm>
    <Formate>0</Formate>
  </Output>
</Format>
</Product>
DAT
printf '[Setup]\r\nCpuCore=0\r\n' > "$prog/Se001.ini"
q=$prog/quintara-cli
