# The simulated program's staging tree only: a firmware file for the
# simulated double controller and one for the single board, each made
# only when it is missing.
mkdir -p firmware
for model in double single; do
  if [ ! -e "firmware/simulated-$model.fenlark" ]; then
    "$libexec/simfirmware" "firmware/simulated-$model.fenlark" "$model"
  fi
done
