[playlist]
File1=gamma.flac
Title1=Gamma
File2=sub\beta.wav
File3=01 - Band - Alpha.wav
File4=01 - Band - Alpha.wav
NumberOfEntries=3
Version=2
